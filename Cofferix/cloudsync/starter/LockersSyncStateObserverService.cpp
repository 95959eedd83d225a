/*
 * Turns the locker list's change signal into a stream of the aggregate sync state. The factory
 * builds the service and connects it, and each signal then makes it ask the list for the aggregate
 * and publish that.
 */
#include "cloudsync/starter/LockersSyncStateObserverService.h"

#include "lockers/list/UserLockersHandler.h"

namespace cofferix {

LockersSyncStateObserverService::LockersSyncStateObserverService(
    const std::shared_ptr<UserLockersHandler>& list)
    : m_userLockersService(list) {}

void LockersSyncStateObserverService::listen() {
    const auto list = m_userLockersService.lock();
    // With the list already gone there is nothing to connect to, and the stream stays silent.
    if (!list) {
        return;
    }
    // Strong captures would let the connection keep the service or the list itself alive.
    QObject::connect(list.get(), &UserLockersHandler::lockerSyncStateChanged, list.get(),
                     [weakList = m_userLockersService, weakSelf = weak_from_this()](Locker*, int) {
                         const auto self = weakSelf.lock();
                         const auto lockers = weakList.lock();
                         if (self && lockers) {
                             self->m_stateRelay.onNext(lockers->cloudLockersSyncState());
                         }
                     });
}

rx::Observable<SyncState> LockersSyncStateObserverService::state() {
    if (!m_state) {
        // Each subscriber sees what is published after it joined.
        m_state = m_stateRelay.asObservable();
    }
    return *m_state;
}

std::shared_ptr<LockersSyncStateObserverService> makeLockersSyncStateObserverService(
    const std::shared_ptr<UserLockersHandler>& list) {
    auto service = std::make_shared<LockersSyncStateObserverService>(list);
    // Cannot move into the constructor, where weak_from_this() is still empty and each signal
    // would be dropped.
    service->listen();
    return service;
}

}  // namespace cofferix
