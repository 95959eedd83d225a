/*
 * Renews the account token at the emulator and hands it to the core before passing it on to
 * whoever asked. The constructor builds a separate request stack over the shared keychain store. A
 * renewal in flight is kept in a member under a mutex, so later callers join it, and it is cleared
 * when it ends. The client, its core and the delegate itself are held weakly inside the stream, so
 * a renewal under way does not keep them alive.
 */
#include "core/testing/EmulatorTokenDelegate.h"

#include "api/APIErrorHandler.h"
#include "api/APIRequestExecutor.h"
#include "api/APIService.h"
#include "api/ApiBaseURLs.h"
#include "api/NetworkSession.h"
#include "core/CXCoreError.h"
#include "storage/keychain/KeychainStringStore.h"

namespace coretest {

using namespace cofferix;

// The object has to be owned by a shared pointer, because `renewToken` takes a weak pointer to
// itself.
std::shared_ptr<EmulatorTokenDelegate> EmulatorTokenDelegate::make(
    std::weak_ptr<CXCoreClientProtocol> client) {
    return std::make_shared<EmulatorTokenDelegate>(std::move(client));
}

EmulatorTokenDelegate::EmulatorTokenDelegate(std::weak_ptr<CXCoreClientProtocol> client)
    : m_client(std::move(client)),
      m_listeners(std::make_shared<UserAPIStateListenerService>()),
      m_handler(std::make_shared<APIErrorHandler>(
          m_listeners, m_log.logger(), std::make_shared<apitest::RecordingCrashReporter>())) {
    auto executor = std::make_shared<APIRequestExecutor>(
        std::make_shared<NetworkSession>(caBundlePath()), KeychainStringStore::shared(),
        QStringLiteral("VexoApp Linux (regular/1.0) Linux/6.1.0"), apiBaseURL());
    m_service = APIService::create(executor, m_handler);
    m_renewal =
        std::make_shared<apitest::EmulatorRenewal>(m_service, KeychainStringStore::shared());
}

// Read from the keychain on each call, so a token removed or replaced there is seen at once.
std::optional<QString> EmulatorTokenDelegate::currentToken() const {
    return KeychainStringStore::shared().loadString(KeychainValueKey::token);
}

void EmulatorTokenDelegate::forget() {
    std::lock_guard lock(m_mutex);
    m_current.reset();
}

rx::Observable<QString> EmulatorTokenDelegate::renewToken() {
    // Held while the stream is looked up or built, so two callers cannot both start one. The work
    // begins on subscription, after the lock is released, which lets `forget` take the same
    // non-recursive mutex.
    std::lock_guard lock(m_mutex);
    if (m_current) {
        return *m_current;
    }
    const std::weak_ptr<CXCoreClientProtocol> weakClient = m_client;
    auto renewal = m_renewal->refreshToken().flatMapLatest([weakClient](const QString& token) {
        const auto client = weakClient.lock();
        if (!client) {
            return rx::Observable<QString>::error(
                std::make_exception_ptr(CXCoreError::clientNotInitialised()));
        }
        // Taken weakly, as the core may be gone by the time the scheduler runs the update.
        const std::weak_ptr<CoreInterfacePort> weakCore = client->cxcore();
        return rx::Observable<QString>::create([weakCore, token](rx::Observer<QString> observer) {
                   const auto core = weakCore.lock();
                   if (!core) {
                       observer.onError(
                           std::make_exception_ptr(CXCoreError::clientNotInitialised()));
                       return;
                   }
                   // Refused only without a session; the session opened next reads the
                   // stored token, so the renewal still succeeds.
                   core->updateToken(token.toStdString());
                   observer.onNext(token);
                   observer.onCompleted();
               })
            .subscribeOn(client->scheduler());
    });
    // The delegate stores the stream in `m_current`; a strong pointer to itself in there would be
    // a cycle.
    const std::weak_ptr<EmulatorTokenDelegate> weakSelf = weak_from_this();
    // Forgotten as it ends, before its subscribers hear of it, so a later error starts afresh.
    m_current = rx::Observable<QString>::create([renewal, weakSelf](rx::Observer<QString> down) {
                    const auto forget = [weakSelf] {
                        if (const auto self = weakSelf.lock()) {
                            self->forget();
                        }
                    };
                    return renewal.subscribe([down](const QString& token) { down.onNext(token); },
                                             [down, forget](rx::Error error) {
                                                 // Cleared first, so a subscriber that asks again
                                                 // from its error handler gets a new renewal and not
                                                 // the one that just failed.
                                                 forget();
                                                 down.onError(error);
                                             },
                                             [down, forget] {
                                                 forget();
                                                 down.onCompleted();
                                             });
                }).share();
    return *m_current;
}

}  // namespace coretest
