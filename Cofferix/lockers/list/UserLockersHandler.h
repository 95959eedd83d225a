#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "cloudsync/state/LockerSyncStateHandler.h"
#include "common/analytics/TrackableEvent.h"
#include "cxinterface/CXSecretBytes.h"
#include "dispatch/Clock.h"
#include "foundation/ServiceName.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"
#include "lockers/ports/LockersOverview.h"
#include "lockers/records/LockerInfo.h"
#include "lockers/records/LockerType.h"
#include "lockers/runtime/Locker.h"
#include "lockers/runtime/LockerStateListener.h"
#include "mountwatch/MountInfo.h"
#include "rx/PublishSubject.h"
#include "rx/RunningSubscriptions.h"

namespace dispatch {
class Timer;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class CloudLockersSyncStarting;
class FirstLockersStarting;
class FolderItemsStorageProtocol;
class LockerAlertPresenting;
class LockerFsCalls;
class PersistentStorage;
class SecretKeyGate;
class ShareAnalyticsServiceProtocol;
class UserRecentLockerUrlsListProviding;

// The one list of the signed-in user's lockers: which ones there are, in name order, which one is
// presented in the main window (and mounted), and who hears of changes. It rebuilds the list at
// every unlock from the stored locations, forgets it at lock, merges the reconciler's cloud
// lockers, and keeps only the presented locker mounted (a 15-second pass finishes the soft
// unmounts a sync deferred). Main thread only; made through create() and held in a shared_ptr,
// which the deferred steps hold weakly. Listener signals are emitted synchronously on the main
// thread; connect them with a receiver so a closed view is never called.
class UserLockersHandler : public QObject,
                           public LockerStateListener,
                           public LockersOverview,
                           public UserLockersHandlerProtocol,
                           public std::enable_shared_from_this<UserLockersHandler> {
    Q_OBJECT
public:
    using LockerPtr = std::shared_ptr<Locker>;
    using OnSuccess = std::function<void(Locker&)>;
    // Makes the runtime locker of a folder; throws when the folder is no locker.
    using MakeLocker =
        std::function<LockerPtr(const QUrl&, const std::optional<QString>& uuid, LockerType)>;

    struct Collaborators {
        MakeLocker makeLocker;
        std::shared_ptr<SecretKeyGate> keyGate;
        std::shared_ptr<const UserRecentLockerUrlsListProviding> recentLockers;
        std::shared_ptr<PersistentStorage> settings;
        std::shared_ptr<FolderItemsStorageProtocol> folderItems;
        // The item's value (JSON text) opened with the user's secret key. Throws.
        std::function<CXSecretBytes(const api::LockerItem&, const CXSecretBytes&)> decryptItem;
        std::shared_ptr<ShareAnalyticsServiceProtocol> shareAnalytics;
        std::function<void(const TrackableEvent&)> track;
        std::shared_ptr<LockerAlertPresenting> alerts;
        // The default folder of new lockers ("default_locker_url"), and its removal (may throw).
        std::function<std::optional<QUrl>()> defaultLockerURL;
        std::function<void()> removeDefaultLockerURL;
        std::shared_ptr<FirstLockersStarting> firstLockers;
        // The lockers in the user's cloud folder on disk (the user id in decimal); never throws.
        std::function<std::vector<LockerInfo>(const QString& userId)> cloudLockersOnDisk;
        std::shared_ptr<CloudLockersSyncStarting> cloudSync;
        // Whether the network is up, from the process's one reachability monitor.
        std::function<bool()> isNetworkReachable;
        // The onboarding's locker-opened hook, called first at every presenting; may be empty.
        std::function<std::function<void()>()> lockerOpenedHook;
        // Deletes a locker folder in the background; failures are silent.
        std::function<void(const QUrl&)> deleteFolder;
        // The calls of the soft-unmount pass and of the lock's sweep.
        std::shared_ptr<LockerFsCalls> fs;
        // This run's mount root and its mount table, for the lock's sweep.
        std::function<std::optional<std::string>()> mountRoot;
        std::function<std::vector<mountwatch::MountEntry>()> mountTable;
        vexo::Logger* logger = nullptr;
        dispatch::Duration softUnmounterTimeInterval = std::chrono::seconds(15);
        dispatch::Duration retryDelay = std::chrono::seconds(1);
        // When the lock's last sweep runs: within the locker's own forced-unmount bound.
        dispatch::Duration lockSweepDelay = std::chrono::seconds(4);
    };

    static std::shared_ptr<UserLockersHandler> create(Collaborators collaborators);
    ~UserLockersHandler() override;

    // The list in its order.
    const std::vector<LockerPtr>& userLockers() const { return m_userLockers; }
    const LockerPtr& currentlyPresentedLocker() const { return m_currentlyPresentedLocker; }
    // The one counter of running file operations, for the lockers and the file actions.
    const std::shared_ptr<LockerFilesOperationsCounter>& fileOperationsCounter() const {
        return m_fileOperationsCounter;
    }
    const std::optional<QString>& userId() const { return m_userId; }
    const std::vector<QUrl>& recentLockersUrls() const { return m_recentLockersUrls; }
    // One event per presented-locker notification; no replay.
    rx::Observable<rx::Unit> currentlyPresentedLockerChangeListenersPublisher() const {
        return m_presentedPublisher.asObservable();
    }
    // The listed lockers whose uuid is not stored as removed-access, in list order.
    std::vector<LockerPtr> accessibleLockers() const;

    // UserLockersHandlerProtocol.
    void reload(const QString& userId, const CXSecretBytes& key) override;
    void forgetLockers(bool all) override;
    void addLockersStateChangeListener(StateChangeListener listener) override;
    void setOnEmptyLockersListAfterReload(std::function<void()> handler) override;

    void removeLocker(const QUrl& containerUrl);
    void updateCloudLockers(const std::vector<LockerInfo>& records);
    void markLockerAccessRemoved(const QString& uuid);
    // Forgets the locker and deletes its folder once the locker has unmounted.
    void deleteRemovedAccessLocker(const LockerPtr& locker);
    // Runs `done` once the locker reports `unmounted`: at once when it is unmounted already.
    void whenUnmounted(const LockerPtr& locker, std::function<void()> done);
    void addLockerIfMissing(const LockerPtr& locker);
    void notifyLockersListChanged();
    void notifyPresentedLockerChanged();
    // No locker is presented any more (the window went to the tray); the listeners are told.
    void clearPresentedLocker();

    // Presents the locker of `containerUrl` (making it when needed) and mounts it once the secret
    // key is there; `onSuccess` runs once, when it is presented and mounted.
    void mountLockerAndMarkItAsPresented(const QUrl& containerUrl,
                                         const std::optional<QString>& lockerUUID,
                                         LockerType lockerType, int retryCount,
                                         OnSuccess onSuccess = {});
    // Unmounts every listed mounted locker but those at `except`'s place; `force` also ends the
    // ones still mounting.
    void unmountLockers(const Locker* except, bool force);
    void presentFirstLocker();
    // The lock's last step: force-unmounts every locker volume this user still has under the
    // mount root, now for those no listed locker is ending and again after lockSweepDelay.
    void sweepMountsAfterLock();
    // The body of the soft-unmount timer.
    void softUnmountPendingLockers();

    // Folds the cloud lockers' sync states: offline, syncing, failed (no files) or synced.
    SyncState cloudLockersSyncState() const;
    // Whether any listed locker syncs. Safe from any thread.
    bool anyLockerSyncing() const { return m_anySyncing.load(); }

    // LockerStateListener.
    void stateChanged(Locker& locker) override;
    void syncStateChanged(Locker& locker, int progress) override;
    void fileListChanged() override;

    // LockersOverview.
    bool anyLockerIn(cofferix::LockerState state) const override;
    std::optional<std::string> presentedLockerUuid() const override;

    // The list order: by the folder's last component, NFC, lower-cased, by code points; stable.
    static void sortLockers(std::vector<LockerPtr>& lockers);

signals:
    void userLockersListChanged();
    void lockerStateChanged(Locker* locker);
    void lockerSyncStateChanged(Locker* locker, int progress);
    void currentlyPresentedLockerChanged();
    void lockerFileListChanged();
    // anyLockerSyncing() turned false.
    void syncingStopped();

private:
    explicit UserLockersHandler(Collaborators collaborators);

    LockerPtr makeLocker(const QUrl& url, const std::optional<QString>& uuid, LockerType type);
    LockerPtr findLocker(const QUrl& url) const;
    void listen(const LockerPtr& locker);
    void unlisten(const LockerPtr& locker);
    // A locker leaving the list: deregistered and unmounted by force.
    void endByForce(const LockerPtr& locker);
    bool isAccessRemoved(const Locker& locker) const;
    bool isMounting(const Locker& locker) const;
    void runWaitingForMount(Locker& locker);
    // Steps 6 to 8 of presenting, for a locker that is presented now.
    void mountPresented(const LockerPtr& locker, int retryCount, OnSuccess onSuccess,
                        LockerPtr previous);
    void requestKeyAndMount(const LockerPtr& locker, OnSuccess onSuccess, LockerPtr previous);
    void handleMountSuccess(const LockerPtr& locker, const OnSuccess& onSuccess);
    void handleMountFailure(const std::exception_ptr& error, const LockerPtr& locker,
                            const LockerPtr& previousLocker);
    void showRemovedAccessAlert(const LockerPtr& locker);
    void trackOpenLocker(const Locker& locker) const;
    void saveRecentLockers(const CXSecretBytes& key);
    // The cloud lockers on disk whose folder item the account holds, by the cached items.
    std::vector<LockerInfo> accountCloudLockers() const;
    // Whether the cached items name a locker of the account, or an item that did not decode.
    bool accountHasLockers() const;
    // After an unlock, with the account's items fetched afresh: lists the account's cloud lockers
    // the list misses and, when the first lockers were due, makes them only for an account
    // without any locker.
    void fetchAccountLockers(bool firstLockersDue);
    void accountItemsFetched(bool fetchFailed, bool firstLockersDue);
    void startFirstLockers();
    void startSyncTimers();
    void refreshConfigVersions(const CXSecretBytes& key);
    void trackSharedLockers();
    std::optional<api::LockerItem> folderItem(const QString& uuid) const;
    QStringList removedAccessIds() const;
    void updateSyncing();
    void forceUnmountPoints(const std::vector<std::string>& points) const;
    void logInfo(const std::string& line, const char* function) const;
    void logDebug(const std::string& line, const char* function) const;
    void logError(const std::string& line, const char* function) const;

    Collaborators m_collaborators;
    const std::shared_ptr<LockerFilesOperationsCounter> m_fileOperationsCounter;
    std::optional<QString> m_userId;
    rx::PublishSubject<rx::Unit> m_presentedPublisher;
    rx::RunningSubscriptions m_subscriptions;
    LockerPtr m_currentlyPresentedLocker;
    std::vector<QUrl> m_recentLockersUrls;
    std::vector<LockerPtr> m_userLockers;
    std::vector<StateChangeListener> m_protocolStateListeners;
    std::function<void()> m_onEmptyLockersListAfterReload;
    std::unique_ptr<dispatch::Timer> m_softUnmountTimer;
    // Callers waiting for a locker that is mounting, and mounts waiting for one to unmount.
    std::map<const Locker*, std::vector<OnSuccess>> m_waitingForMount;
    std::map<const Locker*, std::function<void()>> m_waitingForUnmount;
    // Mounts asked for (waiting for the key or running) and not yet ended.
    std::set<const Locker*> m_mountsInFlight;
    std::set<const Locker*> m_listening;
    // Waiters for lockers that left the list, such as a folder deletion after the unmount.
    std::vector<std::shared_ptr<LockerStateListener>> m_unmountWaiters;
    // Lockers ended by force, which the lock's sweep leaves to their own unmount.
    std::vector<std::weak_ptr<Locker>> m_endingByForce;
    std::atomic<bool> m_anySyncing{false};
    // Counts reloads: the items fetched for an earlier one are not acted on.
    std::uint64_t m_reloads = 0;
    bool m_firstLockersRunning = false;
};

}  // namespace cofferix

template <>
struct cofferix::ServiceName<cofferix::UserLockersHandler> {
    static constexpr std::string_view value = "UserLockersServiceType";
};
