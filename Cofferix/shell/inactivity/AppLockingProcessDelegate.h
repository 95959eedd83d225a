#pragma once

#include <functional>

namespace cofferix {

// Performs the lock that the inactivity and screen-lock services ask for. GUI thread.
class AppLockingProcessDelegate {
public:
    using LockFinished = std::function<void()>;

    virtual ~AppLockingProcessDelegate() = default;
    // Locks; `finished` (may be empty) runs on the GUI thread once the lockers are unmounted.
    virtual void lockApplication(LockFinished finished) = 0;
};

}  // namespace cofferix
