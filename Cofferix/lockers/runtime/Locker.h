#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "cloudsync/state/LockerActivityModel.h"
#include "cloudsync/state/LockerSyncStateHandler.h"
#include "common/analytics/TrackableEvent.h"
#include "core/CXCoreSyncResult.h"
#include "core/CoreInterfacePort.h"
#include "core/CoreRequests.h"
#include "cxinterface/CXSecretBytes.h"
#include "dispatch/Clock.h"
#include "identity/crypto/CryptoToolbox.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "lockers/records/ConfigVersion.h"
#include "lockers/records/LockerType.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/runtime/LockerState.h"
#include "lockers/runtime/LockerStateListener.h"
#include "rx/Event.h"
#include "rx/Observable.h"
#include "rx/RunningSubscriptions.h"

namespace mountwatch {
class MountWatcher;
}
namespace dispatch {
class Timer;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class CloudFilesListHandler;
class FolderItemsStorageProtocol;
class FuseFailurePresenting;
class LockerChangeReactions;
class LockerFilesOperationsCounter;
class LockersOverview;
class MountRoot;
class RealmHelper;
class SecretKeyGate;
struct MountAttempt;

// The folder of the running program when an executable "Mounter" lies beside it, else empty.
std::string mounterBesideProgram();
// Whether FUSE can be used: "fuse" in the file-system list and the device present.
bool isFuseAvailable(const std::string& filesystemsPath = "/proc/filesystems",
                     const std::string& devicePath = "/dev/fuse");

// Whether the first file's content changed later than the second's (by modification time).
// Throws LockerFileError when either cannot be read.
bool isModified(const QUrl& url, const QUrl& laterThan);

// What a locker works with; one set serves every locker of a run.
struct LockerCollaborators {
    std::shared_ptr<LockerFsCalls> fs;
    std::shared_ptr<const MountRoot> mountRoot;
    // The mount table's watcher, on the main thread: did-mount and did-unmount.
    std::shared_ptr<mountwatch::MountWatcher> mountWatcher;
    std::shared_ptr<FolderItemsStorageProtocol> folderItems;
    // The item's value (JSON text) opened with the user's secret key. Throws CommonError.
    std::function<CXSecretBytes(const api::LockerItem&, const CXSecretBytes&)> decryptItem;
    // The cloud locker's file database, keyed with its signing secret key. Throws.
    std::function<std::shared_ptr<RealmHelper>(const QUrl&, const CXSecretBytes&)> openFileDatabase;
    std::function<rx::Observable<CXLockerCreateRes>(LockerCreateProperties)> createLocker;
    // The user's list; none: no other lockers.
    std::shared_ptr<const LockersOverview> lockers;
    std::shared_ptr<FuseFailurePresenting> fuseFailure;
    // The one source of the unlocked secret key, asked again when a retry needs the key, so no
    // attempt keeps a copy; none: such a retry fails.
    std::shared_ptr<SecretKeyGate> keyGate;
    std::function<bool()> isFuseAvailable = [] { return cofferix::isFuseAvailable(); };
    // The folder of the mount helper "Mounter"; empty when there is none (mounts fail).
    std::string mounterFolder;
    // The ids stored under "removedAccessLockersId".
    std::function<std::vector<std::string>()> removedAccessLockerIds;
    vexo::Logger* logger = nullptr;
    CryptoToolbox toolbox;
    // How long a forced unmount may take before the mount table is asked.
    dispatch::Duration forcedUnmountBound = std::chrono::seconds(5);
    // What the change observation reaches; none: changes are watched for the file list only.
    std::shared_ptr<LockerChangeReactions> changes;
    // How long after the last change of a cloud locker its sync is asked for.
    dispatch::Duration changeSyncDelay = std::chrono::seconds(5);

    // The sync runs. The user's running file operations per locker; none: never busy.
    std::shared_ptr<LockerFilesOperationsCounter> operationsCounter;
    // The user's cloud file lists and sync results store; none before the key is unlocked.
    std::function<std::shared_ptr<CloudFilesListHandler>()> cloudFiles;
    std::function<std::shared_ptr<LockerSyncResultsStoring>()> syncResults;
    // What each locker's sync state handler reads.
    LockerSyncStateHandler::Sources syncState;
    LockerSyncRunnerFactory makeSyncRunner;
    // Whether the user's list still holds the locker; empty: it does.
    std::function<bool(const Locker&)> isListed;
    std::function<void(const TrackableEvent&)> track;
    std::function<void(const CXCoreSyncResult&)> trackSyncCompletion;
    // How long a sync waits while file operations run in the locker.
    dispatch::Duration busySyncRetryDelay = std::chrono::seconds(5);
};

// The one runtime object of one locker folder: where it lives and is mounted, and its mount
// state machine over the file system's calls. Main thread only; made through create() and held
// in a shared_ptr, which asynchronous steps hold weakly. Every mount attempt ends with exactly
// one of its onMounted and its completion.
class Locker : public QObject, public std::enable_shared_from_this<Locker> {
    Q_OBJECT
public:
    using OnMounted = std::function<void()>;
    // Only ever called with an error.
    using Completion = std::function<void(const rx::Error&)>;

    // The locker of `containerURL`: its uuid from the configuration file, else `uuid`, else a
    // new one. Throws CommonError configParsingFailed for a configuration in neither format or
    // an identifier that is not a UUID, LockerFileError when the file cannot be read.
    static std::shared_ptr<Locker> create(const QUrl& containerURL,
                                          const std::optional<QString>& uuid, LockerType type,
                                          LockerCollaborators collaborators);
    ~Locker() override;

    LockerState state() const { return m_state; }
    LockerType type() const { return m_type; }
    const QString& uuid() const { return m_uuid; }
    const QUrl& containerURL() const { return m_containerURL; }
    const QUrl& mountedURL() const { return m_mountedURL; }
    QString mountedPath() const { return m_mountedURL.toLocalFile(); }
    bool wantsToBeSoftlyUnmounted() const { return m_wantsToBeSoftlyUnmounted; }
    ConfigVersion configVersion() const { return m_configVersion; }
    void setConfigVersion(ConfigVersion version) { m_configVersion = version; }
    LockerSyncStateHandler& syncStateHandler() { return m_syncStateHandler; }
    // What the locker is doing now; made on first use from the uuid, the container folder and
    // the configuration version.
    const std::shared_ptr<LockerActivityModel>& activity();
    const std::shared_ptr<RealmHelper>& objectStoreHelper() const { return m_objectStoreHelper; }

    // Listeners are held weakly; a gone one is skipped.
    void addStateListener(const std::shared_ptr<LockerStateListener>& listener);
    void removeStateListener(const LockerStateListener* listener);

    std::function<void(const std::optional<std::vector<QUrl>>&)> onFilesChanged;
    // Told when the volume went away: true when this run had asked for it.
    std::function<void(bool)> onLockerUnmounted;
    // What Retry of the failure window does; none: prepareAndMount with the same closures and
    // the key the gate serves then.
    std::function<void()> onRetryMount;

    // The subscriptions this locker holds now: one per creation or sync run under way.
    std::size_t heldSubscriptions() const { return m_calls.size() + m_syncRuns.size(); }

    bool isAccessRemoved() const;
    bool isInUse() const;
    // Whether the file-system failure window is open; one serves every locker of a run.
    bool isFuseFailurePresented() const;

    void prepareAndMount(const CXSecretBytes& secretKey, OnMounted onMounted,
                         Completion completion);
    void createInCore(bool shouldCreate, const CXSecretBytes& secretKey, OnMounted onMounted,
                      Completion completion);
    void mount(const CXSecretBytes& secretKey, OnMounted onMounted, Completion completion);
    void unmount(bool force);
    // Unmounts softly and, when that is refused (a sync runs, a file is open), by force;
    // `onUnmounted` runs on a later turn once the locker is unmounted.
    void unmountSoftlyOrByForce(std::function<void()> onUnmounted);
    // Unmounts by force; `onUnmounted` runs on a later turn once the locker is unmounted.
    void unmountByForce(std::function<void()> onUnmounted);
    // Throws LockerFileError when the cipher folder cannot be made.
    void ensureCipherDirectory() const;

    // Changes of the volume and of the locker folder. The watches live from `mounting` (the
    // volume's from `mounted`) until `unmounted` (the volume's until `unmounting`).
    void handleSubitemChange(const QUrl& url);
    void processPendingChanges();
    // The locker folder was moved to `newURL` or removed, outside the application.
    void handleFolderMoved(const QUrl& newURL);
    void handleFolderDeleted();
    // A sync run, once no file operation runs in the locker: the pending cloud file lists of
    // this locker go to the runner, `started` and `finished` to the sync state, the result to the
    // results store and the listeners. The completion gets whether the run had no error; it is not
    // called when a forced unmount cancels the run.
    void sync(const std::vector<CXCoreSyncFileResult>& filesToRevert,
              std::function<void(bool)> completion);
    // After a delivered result: the lists, the store, the state and the listeners.
    void notifyFileListChanged(const CXCoreSyncResult& result,
                               const std::vector<CloudFileModel>& onloadedFiles,
                               const std::vector<CloudFileModel>& offloadedFiles);
    // Drops the entries handed to the run from the user's lists; later ones stay.
    void updateCloudFileLists(const std::vector<CloudFileModel>& onloadedFiles,
                              const std::vector<CloudFileModel>& offloadedFiles);
    // The runner's progress, which the run moves to the main thread: kept as the last known one
    // and told the listeners.
    void syncProgressChanged(int percentage);

    // "/.<index><name>" below the root: the first candidate that no locker of this run has
    // taken, that the mount table does not list and at which nothing exists. The taken list
    // never shrinks.
    static QUrl makeMountURL(const std::string& root, const QString& name, int index,
                             const std::function<bool(const std::string&)>& isListed);

private:
    Locker(const QUrl& containerURL, QString uuid, LockerType type,
           LockerCollaborators collaborators);

    void notifyStateChanged();
    // Adds and removes the watches for the state now.
    void updateWatches();
    // The folder the user's list knows this locker by.
    QUrl listedContainerURL() const;
    void runWhenUnmounted();
    void unmountThen(bool softFirst, std::function<void()> onUnmounted);
    void setState(LockerState state);
    // Ends a preparation step's failure: unmounted, told, the completion on the next turn.
    void failPreparation(const rx::Error& error, Completion completion);
    // `writeConfig`: the item's identifier goes into the configuration file before the mount.
    void findItemOnceFetched(bool writeConfig, const CXSecretBytes& secretKey, OnMounted onMounted,
                             Completion completion);
    void writeConfigAndMount(const std::string& itemId, const CXSecretBytes& secretKey,
                             OnMounted onMounted, Completion completion);
    void startMount(std::shared_ptr<MountAttempt> attempt);
    void didMountVolume(const QString& path, const QString& fsType);
    void handleMountResult(const std::shared_ptr<MountAttempt>& attempt, std::int32_t exitCode);
    void showFuseFailure(OnMounted onMounted, Completion completion);
    // prepareAndMount once the gate serves the key (after a lock: the next unlock's), unless the
    // locker has left the user's list meanwhile.
    void mountWithKeyFromGate(OnMounted onMounted, Completion completion);
    void forceUnmountNow(const std::shared_ptr<MountAttempt>& attempt);
    void checkForcedUnmount(std::uint64_t generation, int round);
    void softUnmountAnswered(std::uint64_t generation, std::int32_t result);
    bool listedAsOurs() const;
    std::string mountRootPath() const;
    void log(const std::string& line) const;
    void logError(const std::string& line) const;
    void logDebug(const std::string& line) const;
    void startSync(const std::vector<CXCoreSyncFileResult>& filesToRevert,
                   std::function<void(bool)> completion);
    const std::shared_ptr<LockerSyncRunning>& syncRunner();
    void syncFailed(const rx::Error& error);
    void syncCancelled();

    LockerCollaborators m_collaborators;
    QUrl m_containerURL;
    QString m_uuid;
    LockerType m_type;
    QUrl m_mountedURL;
    LockerState m_state = LockerState::unmounted;
    ConfigVersion m_configVersion = ConfigVersion::v3;
    bool m_wantsToBeSoftlyUnmounted = false;
    bool m_shouldRetryStuckLockerMount = true;
    LockerSyncStateHandler m_syncStateHandler;
    std::shared_ptr<LockerActivityModel> m_activity;
    std::shared_ptr<RealmHelper> m_objectStoreHelper;
    std::vector<std::weak_ptr<LockerStateListener>> m_stateListeners;
    // The core's creations of this locker, and its sync runs, while they run.
    rx::RunningSubscriptions m_calls;
    rx::RunningSubscriptions m_syncRuns;
    std::shared_ptr<LockerSyncRunning> m_syncRunner;
    // The attempt in flight, from the mount call's start until its result is handled.
    std::shared_ptr<MountAttempt> m_attempt;
    std::uint64_t m_generation = 0;
    struct Watches;
    std::unique_ptr<Watches> m_watches;
    std::unique_ptr<dispatch::Timer> m_changeHandlerTimer;
    // The last change's URL, which the timer's request carries.
    std::optional<QUrl> m_changeHandlerURL;
    // Run once the locker is next unmounted.
    std::vector<std::function<void()>> m_whenUnmounted;
    // A refused soft unmount goes on by force.
    bool m_forceWhenSoftRefused = false;
};

}  // namespace cofferix
