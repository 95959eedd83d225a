#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

#include "api/APIErrorHandler.h"
#include "api/APIRequestCancallable.h"
#include "api/APIRequestExecutor.h"
#include "api/ApiRequestable.h"
#include "api/RequestResult.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

class APIServiceProtocol {
public:
    virtual ~APIServiceProtocol() = default;

    // Starts the request at once; `completion` is called exactly once on `queue` (the main queue
    // when none) with the 2xx body or the caller's error, unless the request is cancelled first:
    // a cancelled request calls no completion. Safe from any thread.
    virtual std::shared_ptr<APIRequestCancallable> executeRequest(
        const ApiRequest& request, dispatch::Queue* queue, APICompletion completion,
        const RequestOptions& options = {}) = 0;

    // Whether the service still accepts the signed-in user: false only for a definite refusal
    // (401 that a renewal does not cure, 404, 2018); the completion runs on the main queue.
    virtual void checkUserSession(std::function<void(bool)> completion) = 0;
};

class APIServiceRxProtocol {
public:
    virtual ~APIServiceRxProtocol() = default;

    // A cold stream: each subscription runs the request once, emits the body and completes, or
    // fails with the CommonError; disposing cancels it. The stream holds the service weakly:
    // once the service is gone a subscription does nothing.
    virtual rx::Observable<QByteArray> requestData(const ApiRequest& request,
                                                   dispatch::Queue* queue,
                                                   const RequestOptions& options = {}) = 0;

    // requestData() decoded as T; a body that does not decode fails with the reader's
    // api::DecodingError and never reaches the error handler.
    template <class T>
    rx::Observable<T> decodedRequest(const ApiRequest& request, dispatch::Queue* queue,
                                     const RequestOptions& options = {}) {
        return requestData(request, queue, options).map([](const QByteArray& body) {
            return api::decodeJson<T>(
                std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        });
    }
};

// The one executor of the application's requests.
class APIService final : public APIServiceProtocol,
                         public APIServiceRxProtocol,
                         public std::enable_shared_from_this<APIService> {
public:
    static std::shared_ptr<APIService> create(
        std::shared_ptr<APIRequestExecutorProtocol> executor,
        std::shared_ptr<APIErrorHandlerProtocol> errorHandler);

    std::shared_ptr<APIRequestCancallable> executeRequest(
        const ApiRequest& request, dispatch::Queue* queue, APICompletion completion,
        const RequestOptions& options = {}) override;
    void checkUserSession(std::function<void(bool)> completion) override;
    rx::Observable<QByteArray> requestData(const ApiRequest& request, dispatch::Queue* queue,
                                           const RequestOptions& options = {}) override;

private:
    APIService(std::shared_ptr<APIRequestExecutorProtocol> executor,
               std::shared_ptr<APIErrorHandlerProtocol> errorHandler)
        : m_executor(std::move(executor)), m_errorHandler(std::move(errorHandler)) {}

    const std::shared_ptr<APIRequestExecutorProtocol> m_executor;
    const std::shared_ptr<APIErrorHandlerProtocol> m_errorHandler;
};

// The error of a failed transfer: the kind and status in words ("connection refused",
// "HTTP 500"), never the transport's own text, which holds the URL with its query.
QString describeFailure(const NetworkResponse& response);

}  // namespace cofferix
