/*
 * Turns a failed request into the result its caller gets. handleError maps the failure to one
 * CommonError, reports and logs it, then picks a route: renew the token and repeat the request,
 * end the session, or fail. Each route hands the completion to complete(), which posts it to the
 * caller's queue. Renewals in progress sit in a dispose bag that their callbacks co-own, while the
 * mutex guards just the delegate pointer.
 */
#include "api/APIErrorHandler.h"

#include <algorithm>
#include <atomic>

#include "VexoLogger/Logger.h"
#include "api/ApiErrors.h"
#include "api/ApiRequests.h"
#include "api/CrashReporting.h"
#include "api/RenewTokenNotFoundCodes.h"
#include "api/UserAPIStateListenerService.h"
#include "dispatch/Queue.h"
#include "rx/detail/Disposers.h"

namespace cofferix {

namespace {

const vexo::LogCall& handleErrorCall() {
    static const vexo::LogCall call{
        .function =
            "handleError(request:error:dataResponse:dispatchQueue:retryObservable:"
            "completion:)"};
    return call;
}

// M of the error body, when the answer carries one that decodes.
CommonError mappedError(const RequestFailure& failure, vexo::Logger& logger) {
    // APIService fills the body only when a status arrived and the answer was not too large;
    // without a body the transport's error stands.
    if (!failure.body) {
        return failure.error;
    }
    const auto body = decode<ApiErrors>(*failure.body, true, logger);
    if (!body) {
        return failure.error;
    }
    const auto code = body->error.code;
    // The JSON code is 64-bit but CommonError takes an int, so a value out of range is dropped
    // instead of truncated: 2018 is kept, 3000000000 becomes nullopt, and the message still gets
    // through.
    const std::optional<int> backendCode = code >= INT_MIN && code <= INT_MAX
                                               ? std::optional<int>(static_cast<int>(code))
                                               : std::nullopt;
    return CommonError::custom(QString::fromStdString(body->error.message), backendCode,
                               failure.status);
}

bool isRenewTokenGone(const CommonError& error) {
    if (error.kind() != CommonError::Case::custom || !error.backendErrorCode()) {
        return false;
    }
    const auto& codes = renewTokenNotFoundCodes();
    return std::find(codes.begin(), codes.end(), error.backendErrorCode()) != codes.end();
}

void complete(dispatch::Queue& queue, APICompletion completion, RequestResult result) {
    // The task owns both the completion and the result, so it needs nothing from the stack of the
    // thread that posted it.
    queue.async([completion = std::move(completion), result = std::move(result)]() mutable {
        completion(std::move(result));
    });
}

}  // namespace

const std::vector<std::optional<int>>& renewTokenNotFoundCodes() {
    static const std::vector<std::optional<int>> codes{1000, 2018, 1004};
    return codes;
}

APIErrorHandler::APIErrorHandler(
    std::shared_ptr<UserAPIStateListenerServiceProtocol> userAPIStateListenerService,
    vexo::Logger& logger, std::shared_ptr<CrashReporting> crashReporter)
    : m_userAPIStateListenerService(std::move(userAPIStateListenerService)),
      m_logger(logger),
      m_crashReporter(std::move(crashReporter)),
      m_disposeBag(std::make_shared<rx::detail::CompositeDisposer>()) {}

APIErrorHandler::~APIErrorHandler() {
    // Callbacks of running renewals co-own the bag, so releasing the member alone would not end
    // them.
    m_disposeBag->dispose();
}

std::shared_ptr<APIServiceRenewTokenDelegate> APIErrorHandler::tokenRenewalDelegate() const {
    // The copy made under the lock keeps the delegate alive for the caller even if another thread
    // replaces it meanwhile.
    std::lock_guard lock(m_mutex);
    return m_tokenRenewalDelegate;
}

void APIErrorHandler::setTokenRenewalDelegate(
    std::shared_ptr<APIServiceRenewTokenDelegate> delegate) {
    std::lock_guard lock(m_mutex);
    m_tokenRenewalDelegate = std::move(delegate);
}

void APIErrorHandler::report(const CommonError& error) {
    if (m_crashReporter) {
        m_crashReporter->notify(error);
    }
}

void APIErrorHandler::handleError(const ApiRequest& request, RequestFailure failure,
                                  dispatch::Queue& queue,
                                  rx::Observable<QByteArray> retryObservable,
                                  const RequestOptions& options, APICompletion completion) {
    const CommonError mapped = mappedError(failure, m_logger);
    // The path only: the URL's query may hold a verifier or e-mail addresses.
    const std::string path = request->path();
    // The error combined with the path is for the report and the log; the caller receives
    // `mapped`.
    const CommonError reported = CommonError::reportedError(mapped, QString::fromStdString(path));
    report(reported);
    m_logger.info("Got api error: " + reported.errorDescription().toStdString(), handleErrorCall());

    const bool renewPath = path == kRenewTokenPath;
    // With renewal on and a delegate set, a 401 is renewed and repeated. The repeat carries
    // renewal = false, so a second 401 drops through to fail(), as does a 401 with no delegate.
    if (failure.status == 401 && !renewPath) {
        const auto delegate = tokenRenewalDelegate();
        if (options.renewal && delegate) {
            renewAndRetry(*delegate, mapped, queue, std::move(retryObservable),
                          std::move(completion));
            return;
        }
    } else if (renewPath && (failure.status == 401 || isRenewTokenGone(mapped))) {
        // A 401 to the renewal itself would wait for the renewal that waits for it.
        endSession(mapped, queue, std::move(completion));
        return;
    }
    fail(mapped, queue, std::move(completion));
}

void APIErrorHandler::renewAndRetry(APIServiceRenewTokenDelegate& delegate,
                                    const CommonError& mapped, dispatch::Queue& queue,
                                    rx::Observable<QByteArray> retryObservable,
                                    APICompletion completion) {
    struct Run {
        std::atomic<bool> done = false;
        APICompletion completion;
    };
    auto run = std::make_shared<Run>();
    run->completion = std::move(completion);
    // Reserved before subscribing, because the stream can end inside subscribe(); finish then
    // removes the key before attach() is reached.
    const auto key = m_disposeBag->reserve();
    // Exactly once in every path: a value, a failure, or an end without a value (then M).
    auto finish = [run, bag = m_disposeBag, key, &queue](RequestResult result) {
        // The first call wins. After a repeat that succeeds, the completed callback calls
        // finish(mapped) as well, finds done already true and returns, so the body is not followed
        // by an error.
        if (run->done.exchange(true)) {
            return;
        }
        bag->remove(key);
        complete(queue, std::move(run->completion), std::move(result));
    };
    // The retry stream is cold and is subscribed only when the new token arrives, so the repeated
    // request is converted after the renewal. A failure of the renewal or of the repeat ends in
    // finish(mapped): the caller sees the original 401, not the later error.
    auto subscription =
        delegate.refreshToken()
            .flatMapLatest([retryObservable](const QString&) { return retryObservable; })
            .subscribe([finish](const QByteArray& body) { finish(body); },
                       [finish, mapped](rx::Error) { finish(mapped); },
                       [finish, mapped] { finish(mapped); });
    m_disposeBag->attach(key, std::move(subscription));  // dropped at once when it already ended
}

void APIErrorHandler::endSession(const CommonError& mapped, dispatch::Queue& queue,
                                 APICompletion completion) {
    m_logger.info("Renew token not found. Logging out.", handleErrorCall());
    // tokenNotFound goes to the crash report only; the completion still gets the error of the
    // failed renewal request.
    report(CommonError::tokenNotFound());
    m_userAPIStateListenerService->notifyRenewTokenMissing();
    complete(queue, std::move(completion), mapped);
}

void APIErrorHandler::fail(const CommonError& mapped, dispatch::Queue& queue,
                           APICompletion completion) {
    int code = 0;
    // The number is for the log line: the backend code first, then the HTTP status, then 0. Code
    // 1004 with status 400 logs 1004, status 400 alone logs 400, and an error of another kind logs
    // 0.
    if (mapped.kind() == CommonError::Case::custom) {
        code = mapped.backendErrorCode().value_or(mapped.responseStatus().value_or(0));
    }
    m_logger.info("Error code: " + std::to_string(code), handleErrorCall());
    complete(queue, std::move(completion), mapped);
}

}  // namespace cofferix
