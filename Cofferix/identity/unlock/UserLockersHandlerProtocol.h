#pragma once

#include <QString>
#include <functional>

#include "foundation/ServiceName.h"

class CXSecretBytes;

namespace cofferix {

// What the unlock needs of the user's locker list; the locker list registers it. While nothing is
// registered the user has no lockers to reload, forget or wait for. GUI thread.
class UserLockersHandlerProtocol {
public:
    enum class LockerState { unmounted, mounting, mounted, unmounting };
    using StateChangeListener = std::function<void(LockerState newState, bool isFirstLocker)>;

    virtual ~UserLockersHandlerProtocol() = default;

    // Forgets the previous user's lockers, builds this user's list and mounts the first
    // accessible locker; an empty list calls the empty-list handler.
    virtual void reload(const QString& userId, const CXSecretBytes& key) = 0;
    // Clears the stored user id; with `all` also the presented locker; force-unmounts and removes
    // every locker of the user.
    virtual void forgetLockers(bool all) = 0;
    // Appended to the locker-state listeners; called after each state change of a locker.
    virtual void addLockersStateChangeListener(StateChangeListener listener) = 0;
    // Replaces the handler of an empty list after a reload.
    virtual void setOnEmptyLockersListAfterReload(std::function<void()> handler) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, UserLockersHandlerProtocol);
