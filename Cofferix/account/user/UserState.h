#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/PublishSubject.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class DialogPresenter;
class KeychainStringStore;
class PersistentStorage;
class UserServiceProtocol;

// The hub of the user's lifecycle: whether a usable user is signed in, and the moments other
// services wait for (the user becomes ready, signs out, lockers are unlocked or locked). Holds
// no user data: it reads the vault token and the stored user afresh on every question. The
// lists, the flag and every member are for the GUI thread only; a listener runs inside the
// notifying call.
class UserState {
public:
    using Listener = std::function<void()>;

    UserState(std::shared_ptr<UserServiceProtocol> userService,
              std::shared_ptr<DialogPresenter> dialogs, std::shared_ptr<PersistentStorage> settings,
              KeychainStringStore& keychain, vexo::Logger& logger);

    // The one instance, as the dependency set holds it.
    static std::shared_ptr<UserState> shared();

    // The stored user has an identity whose keys hold an encrypted private key, or else a legacy
    // key record. Stricter than User::hasKeys (which takes any identity keys): the screens decide
    // with this one.
    bool userHasKeys() const;
    // A vault token, a stored user that is verified, and userHasKeys().
    bool isUserReady() const;
    // When the user is ready, runs the ready listeners in order and drops them; otherwise they
    // keep waiting.
    void notifyUserBecameReady();
    // Emits on the unlock publisher, then runs the unlock listeners once and drops them.
    void notifyUnlockLockerAction();
    // Runs the lock listeners (kept), then emits on the lock publisher.
    void notifyLockLockerAction();
    // The launch refresh: starts the user service's periodic refresh; when its first run ends,
    // logs the outcome, shows a failure in an alert, and sets appIsReady (after the alert is
    // dismissed), then runs `ready` if given.
    void start(Listener ready = {});
    bool appIsReady() const { return m_appIsReady; }

    std::vector<Listener> userBecameReadyListeners;
    std::vector<Listener> userLogoutListeners;  // run by the sign-out
    std::vector<Listener> unlockLockerActionListeners;
    std::vector<Listener> lockLockerActionListeners;
    rx::PublishSubject<rx::Unit> unlockLockerActionListenersPublisher;
    rx::PublishSubject<rx::Unit> lockLockerActionListenersPublisher;

private:
    const std::shared_ptr<UserServiceProtocol> m_userService;
    const std::shared_ptr<DialogPresenter> m_dialogs;
    const std::shared_ptr<PersistentStorage> m_settings;
    KeychainStringStore& m_keychain;
    vexo::Logger& m_logger;
    bool m_appIsReady = false;
    // Lets a late completion of start() see that the state is gone.
    std::shared_ptr<UserState*> m_alive = std::make_shared<UserState*>(this);
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, UserState);
