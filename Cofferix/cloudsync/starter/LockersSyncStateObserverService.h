#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "cloudsync/state/SyncState.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "rx/PublishSubject.h"

namespace cofferix {

class UserLockersHandler;

// The aggregate sync state of the user's cloud lockers as one stream: published after every
// sync-state change of any listed locker, also when the aggregate stays the same, on the list's
// (main) thread. Nothing is replayed to a later subscriber.
class LockersSyncStateObserverService final
    : public std::enable_shared_from_this<LockersSyncStateObserverService> {
public:
    explicit LockersSyncStateObserverService(const std::shared_ptr<UserLockersHandler>& list);

    // Made on first use; the same stream afterwards.
    rx::Observable<SyncState> state();

private:
    friend std::shared_ptr<LockersSyncStateObserverService> makeLockersSyncStateObserverService(
        const std::shared_ptr<UserLockersHandler>& list);
    // Connects the list's signal, with the list as context and the service held weakly.
    void listen();

    rx::PublishSubject<SyncState> m_stateRelay;
    std::optional<rx::Observable<SyncState>> m_state;
    std::weak_ptr<UserLockersHandler> m_userLockersService;
    rx::DisposeBag m_disposeBag;
};

// The service over the list, listening from now on. Main thread.
std::shared_ptr<LockersSyncStateObserverService> makeLockersSyncStateObserverService(
    const std::shared_ptr<UserLockersHandler>& list);

}  // namespace cofferix
