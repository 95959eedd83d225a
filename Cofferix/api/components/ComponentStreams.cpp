/*
 * Turns a request-building function into a stream of the answer's bytes, with a CommonError from
 * building delivered through the stream instead of thrown. The results are meant to be mapped
 * further, to a record by decodedBody() or to a unit by emptyAnswer().
 */
#include "api/components/ComponentStreams.h"

#include <QtGlobal>

#include "dispatch/GlobalQueue.h"
#include "rx/Scheduler.h"

namespace cofferix {

APIServiceRxProtocol& streamsOf(const std::shared_ptr<APIServiceProtocol>& service) {
    // A null service casts to null and ends in the same qFatal.
    auto* streams = dynamic_cast<APIServiceRxProtocol*>(service.get());
    if (!streams) {
        qFatal("An API component was given a request service without streams");
    }
    return *streams;
}

rx::Observable<QByteArray> requestBody(const std::shared_ptr<APIServiceProtocol>& service,
                                       const std::function<ApiRequest()>& makeRequest,
                                       dispatch::Queue* queue) {
    ApiRequest request;
    // makeRequest runs here, before this function returns, which is why callers' lambdas may
    // capture by reference. Exceptions of other types pass through to the caller.
    try {
        request = makeRequest();
    } catch (const CommonError& error) {
        return failedStream<QByteArray>(error);
    }
    return streamsOf(service).requestData(request, queue);
}

rx::Observable<QByteArray> requestBodyInBackground(
    const std::shared_ptr<APIServiceProtocol>& service,
    const std::function<ApiRequest()>& makeRequest) {
    // Steps mapped on after observeOn, such as decoding, run on the background queue as well.
    return requestBody(service, makeRequest, nullptr)
        .observeOn(rx::GlobalScheduler(dispatch::QoS::Background));
}

rx::Observable<rx::Unit> emptyAnswer(rx::Observable<QByteArray> body) {
    return body.map([](const QByteArray&) { return rx::Unit{}; });
}

}  // namespace cofferix
