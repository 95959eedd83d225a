#pragma once

#include <QByteArray>
#include <exception>
#include <functional>
#include <memory>

#include "api/APIService.h"
#include "api/ApiRequestable.h"
#include "common/CommonError.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

// What the API components share to turn a request into a stream.
namespace cofferix {

// The stream form of the request service the components are given; every APIService offers
// it. Stops the process when handed a service without it (a wiring fault).
APIServiceRxProtocol& streamsOf(const std::shared_ptr<APIServiceProtocol>& service);

// A stream that fails at once with `error` and sends nothing.
template <class T>
rx::Observable<T> failedStream(const CommonError& error) {
    return rx::Observable<T>::error(std::make_exception_ptr(error));
}

// The stream of `makeRequest()`'s answer body; when building the request throws a CommonError
// (a body that does not encode), the stream fails with it and nothing is sent.
rx::Observable<QByteArray> requestBody(const std::shared_ptr<APIServiceProtocol>& service,
                                       const std::function<ApiRequest()>& makeRequest,
                                       dispatch::Queue* queue);

// The same, delivered on the global queue of background quality of service (the request service
// runs its completion on the main queue, and the stream moves on from there).
rx::Observable<QByteArray> requestBodyInBackground(
    const std::shared_ptr<APIServiceProtocol>& service,
    const std::function<ApiRequest()>& makeRequest);

// `requestBody` decoded as T with a fresh strict reader: a body that does not decode fails the
// stream with the reader's api::DecodingError.
template <class T>
rx::Observable<T> decodedBody(rx::Observable<QByteArray> body) {
    return body.map([](const QByteArray& bytes) {
        return api::decodeJson<T>(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
}

// The body replaced by one empty value (answers whose body the caller ignores).
rx::Observable<rx::Unit> emptyAnswer(rx::Observable<QByteArray> body);

}  // namespace cofferix
