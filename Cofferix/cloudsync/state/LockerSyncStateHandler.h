#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cloudsync/state/SyncState.h"
#include "lockers/records/ConfigVersion.h"
#include "lockers/records/LockerType.h"
#include "net/ReachabilityHandler.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class LockerSyncMetadataStorage;
class RealmHelper;

// One locker's sync state: derived from what the locker reports, the network, the user's last
// sync results and the offload state of the locker's stored file records. Made, used and
// destroyed on the main queue, where the network reports arrive too.
class LockerSyncStateHandler {
public:
    // What the handler reads; every one is asked at each use.
    struct Sources {
        // The signed-in user's results store; none before the unlock.
        std::function<std::shared_ptr<LockerSyncMetadataStorage>()> syncMetadata;
        // The file-record store of the listed locker with the uuid (lower-cased); none when the
        // list holds no such locker or it has none.
        std::function<std::shared_ptr<RealmHelper>(const QString& lockerId)> fileRecords;
        // The handler's own network watch; empty: one over the process's monitor.
        std::function<std::unique_ptr<net::ReachabilityHandler>()> makeReachabilityHandler;
        vexo::Logger* logger = nullptr;
    };

    LockerSyncStateHandler(std::string lockerId, Sources sources);
    ~LockerSyncStateHandler();
    LockerSyncStateHandler(const LockerSyncStateHandler&) = delete;
    LockerSyncStateHandler& operator=(const LockerSyncStateHandler&) = delete;

    // Applies one event; a local locker's changes nothing and calls nothing.
    void updateSyncState(SyncStateEvent event, LockerType lockerType, ConfigVersion configVersion);

    // Never none once made.
    const std::optional<SyncState>& state() const { return m_state; }
    const std::optional<int>& lastKnownProgress() const { return m_lastKnownProgress; }
    void setLastKnownProgress(int percentage) { m_lastKnownProgress = percentage; }
    const std::optional<SyncState>& syncStateBeforeInternetDisappearance() const {
        return m_syncStateBeforeInternetDisappearance;
    }
    const std::string& lockerId() const { return m_lockerId; }
    net::ReachabilityHandler& reachabilityHandler() { return *m_reachabilityHandler; }

    // Whether a run is under way, from its start to its end, whatever the shown state: offline
    // hides a run but does not end it.
    bool isSyncing() const { return m_runUnderWay; }

    // The state the last result and the file records give; a version of none never gives
    // `unsupportedVersion`.
    SyncState resolvedState(std::optional<ConfigVersion> configVersion) const;
    static std::optional<SyncState> unsupportedVersionState(
        const CXCoreSyncResult& result, std::optional<ConfigVersion> configVersion);
    SyncState fileRecordsState() const;

private:
    void connectionLost();
    void connectionBack();
    // Clears the progress unless the state is `syncing`, then calls the owner.
    void changed();
    bool isOffline() const;

    std::optional<SyncState> m_syncStateBeforeInternetDisappearance;
    std::optional<int> m_lastKnownProgress;

public:
    // Called after every update, also when the state did not change.
    std::function<void()> onSyncStateChanged;

private:
    std::optional<SyncState> m_state;
    std::string m_lockerId;
    Sources m_sources;
    bool m_runUnderWay = false;
    // The network reports hold it weakly, so they find no handler once it is gone.
    std::shared_ptr<LockerSyncStateHandler*> m_anchor;
    std::unique_ptr<net::ReachabilityHandler> m_reachabilityHandler;
};

}  // namespace cofferix
