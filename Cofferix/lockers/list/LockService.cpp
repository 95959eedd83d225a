/*
 * Locks in a fixed order: cached private data goes first, then the lockers are unmounted, and last
 * the account session is replaced. The first part runs as soon as lock() is called; the returned
 * observable covers the session steps.
 */
#include "lockers/list/LockService.h"

#include "dispatch/MainQueue.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "lockers/list/UserLockersHandler.h"

namespace cofferix {

namespace {

// Turns an unset step or a failed one into a single value, so the flatMap in lock() still goes on
// to the next step.
rx::Observable<rx::Unit> swallowingErrors(const std::function<rx::Observable<rx::Unit>()>& step) {
    if (!step) {
        return rx::Observable<rx::Unit>::just(rx::Unit{});
    }
    return step().catchError(
        [](const rx::Error&) { return rx::Observable<rx::Unit>::just(rx::Unit{}); });
}

}  // namespace

LockService::LockService(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

rx::Observable<rx::Unit> LockService::lock() {
    const auto& validator = m_collaborators.privateKeyValidatorService;
    const auto& lockers = m_collaborators.userLockersHandler;
    if (validator) {
        // Comes before the key request below, which is thus made with the cache already emptied.
        validator->removeCachedPrivateData();
    }
    if (m_collaborators.notifyLockLockerAction) {
        m_collaborators.notifyLockLockerAction();
    }
    if (lockers) {
        lockers->unmountLockers(nullptr, true);
        // Whatever no listed locker ends is ended here, within the forced unmount's bound.
        lockers->sweepMountsAfterLock();
        if (validator) {
            // A pending key request must not keep the list alive.
            std::weak_ptr<UserLockersHandler> weak = lockers;
            validator->requestSecretKey(dispatch::main(), [weak](const CXSecretBytes&) {
                if (const auto handler = weak.lock()) {
                    handler->presentFirstLocker();
                }
            });
        }
    }
    // Copied out because the lambda may run after this service is gone. The new session is started
    // only once destroy has emitted or failed.
    const auto createAccountSession = m_collaborators.createAccountSession;
    return swallowingErrors(m_collaborators.destroy)
        .flatMap([createAccountSession](const rx::Unit&) {
            return swallowingErrors(createAccountSession);
        });
}

}  // namespace cofferix
