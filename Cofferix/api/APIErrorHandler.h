#pragma once

#include <QByteArray>
#include <memory>
#include <mutex>
#include <optional>

#include "api/APIServiceRenewTokenDelegate.h"
#include "api/ApiRequestable.h"
#include "api/RequestResult.h"
#include "api/ResponseDecoding.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}
namespace rx::detail {
class CompositeDisposer;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class CrashReporting;
class UserAPIStateListenerServiceProtocol;

// Decides what a failed request becomes. Every member is safe from any thread.
class APIErrorHandlerProtocol {
public:
    virtual ~APIErrorHandlerProtocol() = default;

    // Maps the failure to the caller's error, reports and logs it, and then: after a 401, renews
    // the token once and runs the request once more (`retryObservable`, which runs with renewal
    // off); when the service no longer knows the renew token, ends the session through the
    // listener; otherwise fails. `completion` is called exactly once, on `queue`.
    virtual void handleError(const ApiRequest& request, RequestFailure failure,
                             dispatch::Queue& queue, rx::Observable<QByteArray> retryObservable,
                             const RequestOptions& options, APICompletion completion) = 0;

    virtual std::shared_ptr<APIServiceRenewTokenDelegate> tokenRenewalDelegate() const = 0;
    virtual void setTokenRenewalDelegate(std::shared_ptr<APIServiceRenewTokenDelegate> d) = 0;

    virtual vexo::Logger& logger() const = 0;

    // decode(fromData:logIfError:) through the handler's logger.
    template <class T>
    std::optional<T> decode(const QByteArray& fromData, bool logIfError) const {
        return cofferix::decode<T>(fromData, logIfError, logger());
    }
};

class APIErrorHandler final : public APIErrorHandlerProtocol {
public:
    // `crashReporter` may be null (no crash reporting).
    APIErrorHandler(
        std::shared_ptr<UserAPIStateListenerServiceProtocol> userAPIStateListenerService,
        vexo::Logger& logger, std::shared_ptr<CrashReporting> crashReporter = nullptr);
    ~APIErrorHandler() override;

    void handleError(const ApiRequest& request, RequestFailure failure, dispatch::Queue& queue,
                     rx::Observable<QByteArray> retryObservable, const RequestOptions& options,
                     APICompletion completion) override;

    std::shared_ptr<APIServiceRenewTokenDelegate> tokenRenewalDelegate() const override;
    void setTokenRenewalDelegate(std::shared_ptr<APIServiceRenewTokenDelegate> delegate) override;

    vexo::Logger& logger() const override { return m_logger; }

private:
    void renewAndRetry(APIServiceRenewTokenDelegate& delegate, const CommonError& mapped,
                       dispatch::Queue& queue, rx::Observable<QByteArray> retryObservable,
                       APICompletion completion);
    void endSession(const CommonError& mapped, dispatch::Queue& queue, APICompletion completion);
    void fail(const CommonError& mapped, dispatch::Queue& queue, APICompletion completion);
    void report(const CommonError& error);

    const std::shared_ptr<UserAPIStateListenerServiceProtocol> m_userAPIStateListenerService;
    vexo::Logger& m_logger;
    const std::shared_ptr<CrashReporting> m_crashReporter;
    // The running renewals; each leaves when it ends.
    const std::shared_ptr<rx::detail::CompositeDisposer> m_disposeBag;
    mutable std::mutex m_mutex;
    std::shared_ptr<APIServiceRenewTokenDelegate> m_tokenRenewalDelegate;
};

}  // namespace cofferix
