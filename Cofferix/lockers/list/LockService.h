#pragma once

#include <functional>
#include <memory>

#include "rx/Event.h"
#include "rx/Observable.h"
#include "shell/LockServiceProtocol.h"

namespace cofferix {

class PrivateKeyValidatorServiceProtocol;
class UserLockersHandler;

// Locks the application: forgets the secret key, closes every locker of the user (also those
// still mounting, and any locker volume left below the mount root), and resets the core library.
// Main thread.
class LockService final : public LockServiceProtocol {
public:
    struct Collaborators {
        std::shared_ptr<PrivateKeyValidatorServiceProtocol> privateKeyValidatorService;
        // Runs the user state's lock listeners, then publishes the lock.
        std::function<void()> notifyLockLockerAction;
        std::shared_ptr<UserLockersHandler> userLockersHandler;
        // The core's reset, and its new account session with the service URLs only.
        std::function<rx::Observable<rx::Unit>()> destroy;
        std::function<rx::Observable<rx::Unit>()> createAccountSession;
    };

    explicit LockService(Collaborators collaborators);

    // The local steps happen at once, before any subscription. The stream yields one element
    // once the core was reset and a new session made; it never fails (core errors are dropped).
    rx::Observable<rx::Unit> lock() override;

private:
    Collaborators m_collaborators;
};

}  // namespace cofferix
