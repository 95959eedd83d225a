/*
 * Renews the access token for whoever asks, with at most one current renewal that later callers
 * join. `refreshToken` hands out a shared stream; subscribing to it sends the stored renew token,
 * decodes the answer, gives the new token to the core on the core's scheduler, stores the pair and
 * only then tells the subscribers. Callbacks hold the service weakly, so a pending renewal does
 * not keep it alive. `m_mutex` guards just the current execution and its number.
 */
#include "account/token/VaultTokenService.h"

#include "account/token/SharedRenewal.h"
#include "account/token/Token.h"
#include "api/APIErrorHandler.h"
#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "api/records/JsonReader.h"
#include "common/CommonError.h"
#include "core/CXCoreClientProtocol.h"
#include "storage/keychain/KeychainStringStore.h"

namespace cofferix {

std::shared_ptr<VaultTokenService> VaultTokenService::create(
    std::weak_ptr<APIServiceProtocol> apiComponent, APIErrorHandlerProtocol& errorHandler,
    const std::shared_ptr<CXCoreClientProtocol>& client, KeychainStringStore& store) {
    std::shared_ptr<VaultTokenService> service(
        new VaultTokenService(std::move(apiComponent), client, store));
    errorHandler.setTokenRenewalDelegate(service);
    if (client) {
        // The client is optional; without one, renewals skip the core step.
        client->setTokenRenewDelegate(service);
    }
    return service;
}

std::optional<QString> VaultTokenService::currentToken() const {
    return m_store.loadString(KeychainValueKey::token);
}

rx::Observable<QString> VaultTokenService::refreshToken() {
    // Holding the lock here is harmless to the network path: building the stream sends nothing, as
    // the request starts with the first subscription.
    std::lock_guard lock(m_mutex);
    if (m_currentExecution) {
        return m_currentExecution->stream;
    }
    const std::uint64_t number = ++m_executions;
    const std::weak_ptr<VaultTokenService> weakSelf = weak_from_this();
    const auto forget = [weakSelf, number] {
        if (const auto self = weakSelf.lock()) {
            self->forget(number);
        }
    };
    // Forgotten before its callers hear its end: a caller from then on starts the next one.
    auto stream = SharedRenewal::stream(requestTokenRenewal(), forget);
    m_currentExecution = Execution{number, stream};
    return stream;
}

void VaultTokenService::forget(std::uint64_t execution) {
    std::lock_guard lock(m_mutex);
    // The number keeps a late call from an old renewal from clearing its successor: `forget(1)`
    // does nothing once execution 2 is current.
    if (m_currentExecution && m_currentExecution->number == execution) {
        m_currentExecution.reset();
    }
}

rx::Observable<QString> VaultTokenService::requestTokenRenewal() {
    const std::weak_ptr<VaultTokenService> weakSelf = weak_from_this();
    return rx::Observable<QString>::create([weakSelf](rx::Observer<QString> observer) {
        const auto self = weakSelf.lock();
        const auto api = self ? self->m_apiComponent.lock() : nullptr;
        if (!api) {
            observer.onError(std::make_exception_ptr(CommonError::unknown()));
            return rx::Disposable();
        }
        // Read at subscription, not when the stream is made, so a renewal restarted after a cancel
        // uses the renew token stored by then.
        const auto request =
            ApiRequestBuilderToken::renewal(self->m_store.loadString(KeychainValueKey::renewToken));
        // The renewal never renews for itself: a 401 to it ends the session in the handler.
        const auto handle = api->executeRequest(
            request, nullptr,
            [weakSelf, observer](RequestResult result) {
                if (const auto* error = std::get_if<CommonError>(&result)) {
                    observer.onError(std::make_exception_ptr(*error));
                    return;
                }
                const QByteArray& body = std::get<QByteArray>(result);
                std::optional<Token> token;
                try {
                    // Decoding may throw, and the exception has to go to the observer: escaping
                    // from this callback, it would leave the subscribers without an end.
                    token = api::decodeJson<Token>(
                        std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
                } catch (...) {
                    observer.onError(std::current_exception());
                    return;
                }
                const auto self = weakSelf.lock();
                const auto client = self ? self->m_cxcore.lock() : nullptr;
                if (!client) {
                    handOn(weakSelf, *token, observer);
                    return;
                }
                const std::weak_ptr<CXCoreClientProtocol> weakClient = client;
                const rx::Scheduler scheduler = client->scheduler();
                // The token is copied because the answer is gone when the task runs. `handOn`
                // follows the core update, so the core has been offered the token before any
                // subscriber acts on it.
                scheduler.schedule([weakSelf, weakClient, observer, token = *token] {
                    const auto client = weakClient.lock();
                    if (const auto core = client ? client->cxcore() : nullptr) {
                        // A refusal leaves the core's session as it is; the token is still new.
                        (void)core->updateToken(token.token);
                    }
                    handOn(weakSelf, token, observer);
                });
            },
            RequestOptions{.renewal = false});
        return rx::Disposable([handle] {
            if (handle) {
                handle->cancel();
            }
        });
    });
}

// Both saves come before `onNext`, so a subscriber that reads the store on hearing the token finds
// the new pair.
void VaultTokenService::handOn(const std::weak_ptr<VaultTokenService>& weakSelf, const Token& token,
                               const rx::Observer<QString>& observer) {
    const QString access = QString::fromStdString(token.token);
    // Stored only while the service exists; the callers get the token either way.
    if (const auto self = weakSelf.lock()) {
        try {
            self->m_store.saveString(KeychainValueKey::token, access);
            self->m_store.saveString(KeychainValueKey::renewToken,
                                     QString::fromStdString(token.renewToken));
        } catch (...) {
            // A failed save ends the renewal with an error, and the token is not delivered.
            observer.onError(std::current_exception());
            return;
        }
    }
    observer.onNext(access);
    observer.onCompleted();
}

}  // namespace cofferix
