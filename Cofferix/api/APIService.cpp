/*
 * Runs requests through the executor and settles their outcome: a 2xx body goes straight to the
 * completion, while other outcomes become a RequestFailure for the error handler. executeRequest
 * and requestData use each other: a call prepares a stream of the same request with renewal off,
 * and subscribing to that stream calls executeRequest again. The callbacks own copies of the
 * handler, record and options but refer to the queue, which therefore has to outlive the request.
 */
#include "api/APIService.h"

#include <atomic>

#include "api/ApiRequests.h"
#include "dispatch/MainQueue.h"

namespace cofferix {

namespace {

// A request that failed before it was sent: its failure still goes through the error handler,
// on the caller's queue, unless the caller cancels first.
class LocalFailure final : public APIRequestCancallable {
public:
    void cancel() override { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

private:
    // Atomic because cancel() may run on a different thread from the queue that reads the flag.
    std::atomic<bool> m_cancelled = false;
};

QString kindText(QNetworkReply::NetworkError kind) {
    switch (kind) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("connection refused");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("connection closed");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("host not found");
        case QNetworkReply::TimeoutError:
            return QStringLiteral("timed out");
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("cancelled");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("TLS handshake failed");
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
            return QStringLiteral("network unavailable");
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return QStringLiteral("redirect refused");
        default:
            // Kinds without words of their own keep their number, so UnknownNetworkError (99)
            // reads "network error 99".
            return QStringLiteral("network error %1").arg(static_cast<int>(kind));
    }
}

bool succeeded(const NetworkResponse& response) {
    // The status alone does not decide: a 200 whose connection broke during the body carries an
    // error kind and fails. A 204 without an error succeeds, a 304 does not.
    return !response.tooLarge && response.kind == QNetworkReply::NoError && response.status &&
           *response.status >= 200 && *response.status <= 299;
}

}  // namespace

QString describeFailure(const NetworkResponse& response) {
    // Tested before the status, because an oversized answer may carry a 200 and would otherwise be
    // described as "HTTP 200".
    if (response.tooLarge) {
        return QStringLiteral("answer too large");
    }
    if (response.status) {
        return QStringLiteral("HTTP %1").arg(*response.status);
    }
    return kindText(response.kind);
}

std::shared_ptr<APIService> APIService::create(
    std::shared_ptr<APIRequestExecutorProtocol> executor,
    std::shared_ptr<APIErrorHandlerProtocol> errorHandler) {
    // The constructor is private, so make_shared cannot reach it. The service must be owned by a
    // shared_ptr because requestData() relies on weak_from_this().
    return std::shared_ptr<APIService>(
        new APIService(std::move(executor), std::move(errorHandler)));
}

std::shared_ptr<APIRequestCancallable> APIService::executeRequest(const ApiRequest& request,
                                                                  dispatch::Queue* queue,
                                                                  APICompletion completion,
                                                                  const RequestOptions& options) {
    dispatch::Queue& target = queue ? *queue : dispatch::main();
    // The repeat after a renewal runs once, with renewal off, so its own 401 ends the call.
    RequestOptions repeat = options;
    repeat.renewal = false;
    // Building the stream sends nothing; only a subscription does. That also keeps executeRequest
    // and requestData from recursing without end.
    auto retryObservable = requestData(request, queue, repeat);
    // Captured in place of `this`, so a request can still finish after the service is gone.
    auto handler = m_errorHandler;
    try {
        return m_executor->start(
            *request, options, target,
            [handler, request, retryObservable, completion, options,
             &target](NetworkResponse response) {
                if (succeeded(response)) {
                    completion(std::move(response.body));
                    return;
                }
                // An oversized answer is given UnknownContentError, whatever kind the transport
                // reported.
                RequestFailure failure{
                    CommonError::fromRequestFailure(
                        response.tooLarge ? QNetworkReply::UnknownContentError : response.kind,
                        describeFailure(response), response.status),
                    response.status, std::nullopt};
                // The handler decodes this body for the backend code and message. Without a status
                // there is no HTTP answer to decode, and an oversized one is left out.
                if (response.status && !response.tooLarge) {
                    failure.body = std::move(response.body);
                }
                handler->handleError(request, std::move(failure), target, retryObservable, options,
                                     completion);
            });
    } catch (const CommonError& error) {
        // The conversion threw before anything started, so there is no session handle to return.
        // The failure is posted to the queue instead of being handled inside this call, and the
        // local handle lets the caller cancel it until then.
        auto local = std::make_shared<LocalFailure>();
        target.async(
            [local, handler, request, retryObservable, completion, options, &target, error] {
                if (!local->cancelled()) {
                    handler->handleError(request, RequestFailure{error, std::nullopt, std::nullopt},
                                         target, retryObservable, options, completion);
                }
            });
        return local;
    }
}

rx::Observable<QByteArray> APIService::requestData(const ApiRequest& request,
                                                   dispatch::Queue* queue,
                                                   const RequestOptions& options) {
    // Held weakly so that a stored stream does not keep the service alive; the lock below holds it
    // just while the request is started.
    std::weak_ptr<APIService> weakService = weak_from_this();
    return rx::Observable<QByteArray>::create(
        [weakService, request, queue, options](rx::Observer<QByteArray> observer) {
            const auto service = weakService.lock();
            if (!service) {
                return rx::Disposable();
            }
            const auto handle = service->executeRequest(
                request, queue,
                [observer](RequestResult result) {
                    if (auto* body = std::get_if<QByteArray>(&result)) {
                        observer.onNext(*body);
                        observer.onCompleted();
                    } else {
                        observer.onError(
                            std::make_exception_ptr(std::get<CommonError>(std::move(result))));
                    }
                },
                options);
            // Disposing the error handler's bag reaches this through the renewal's subscription,
            // so a repeat in flight is cancelled with it.
            return rx::Disposable([handle] { handle->cancel(); });
        });
}

void APIService::checkUserSession(std::function<void(bool)> completion) {
    // Default options leave renewal on, so a 401 goes through the handler's renewal first when a
    // delegate is set.
    executeRequest(std::make_shared<ApiRequestBuilderCurrentUser>(), &dispatch::main(),
                   [completion = std::move(completion)](RequestResult result) {
                       const auto* error = std::get_if<CommonError>(&result);
                       // A failure without a status, such as a timeout, matches none of the values
                       // and yields true, so being offline does not count as a refusal.
                       const bool refused =
                           error && error->kind() == CommonError::Case::custom &&
                           (error->responseStatus() == 401 || error->responseStatus() == 404 ||
                            error->responseStatus() == 2018);
                       completion(!refused);
                   });
}

}  // namespace cofferix
