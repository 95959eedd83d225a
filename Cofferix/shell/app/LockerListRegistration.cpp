/*
 * Builds the user's locker list with the services around it, stores them in the dependency set and
 * joins those that need each other. The reconciler's registration stores the one cloud folder
 * provider, which the first-lockers service and the list require, so it runs before both. The
 * list's registration then attaches the new list to the services it finds stored, and the lock
 * service requires the stored list. Lockers reach back to their list through a weak overview that
 * is empty until the list exists. The panel opener takes its parts from a resolver and checks list
 * and window at each call.
 */
#include "shell/app/LockerListRegistration.h"

#include <QDir>
#include <algorithm>
#include <thread>

#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "analytics/ShareAnalyticsService.h"
#include "analytics/Tracker.h"
#include "browser/files/BrowserItemRemoval.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cloudsync/disk/LocallyStoredLockersRetrieverService.h"
#include "cloudsync/quota/CloudStorage.h"
#include "cloudsync/reconcile/CloudLockersListReconciler.h"
#include "cloudsync/runner/LockerSyncRunner.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "core/CXCoreSessionServices.h"
#include "core/CoreClientServices.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "foundation/DependencyResolver.h"
#include "foundation/DependencySet.h"
#include "identity/cloudkeys/CloudKeysRetriever.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "items/ItemDecryptionHandler.h"
#include "lockers/changes/LockerChangeServices.h"
#include "lockers/creation/FreshUserLockersCreateService.h"
#include "lockers/creation/WelcomeFiles.h"
#include "lockers/list/LockService.h"
#include "lockers/list/LockerListPorts.h"
#include "lockers/list/UnlockService.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/ports/CloudLockersSyncStarting.h"
#include "lockers/ports/FirstLockersStarting.h"
#include "lockers/ports/LockerAlertPresenting.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/records/LockerType.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/runtime/MountRoot.h"
#include "lockers/screens/CreateLockerPanelViewController.h"
#include "lockers/screens/FuseFailureFlow.h"
#include "mountwatch/MountWatcher.h"
#include "onboarding/OnboardingTooltipDismisser.h"
#include "reachability/ReachabilityMonitor.h"
#include "shell/DialogPresenter.h"
#include "shell/KitBridges.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/app/LockerChangesRegistration.h"
#include "storage/accountsettings/SettingsStorageServiceProtocol.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"
#include "storage/user/RealmHelper.h"
#include "storage/user/UserRecentLockerUrlsListStorageHandler.h"
#include "uikit/strings/Localization.h"
#include "uikit/text/ItemNames.h"

namespace cofferix {

namespace {

// The list's alerts over the application's dialogs: the mount failure over the main window, the
// removed-access sheet only while the main window with its split view is the active window.
class DialogLockerAlerts final : public LockerAlertPresenting {
public:
    DialogLockerAlerts(std::shared_ptr<DialogPresenter> dialogs,
                       std::shared_ptr<MainWindowAccessProviderProtocol> windows)
        : m_dialogs(std::move(dialogs)), m_windows(std::move(windows)) {}

    void showMountFailure(const QString& message) override {
        uikit::AlertInformationDataProviding failure{
            message, std::nullopt, uikit::localizedString(QStringLiteral("close")), std::nullopt};
        failure.style = uikit::AlertStyle::critical;
        m_dialogs->showAlert(failure, [](DialogPresenter::AlertButton) {});
    }

    void showRemovedAccessAlert(std::function<void()> onRemove) override {
        // The sheet needs the active main window and its split view. Without either the request is
        // dropped, not kept for later, and onRemove is not called.
        if (!m_windows->keyMainWindow() || !m_windows->splitViewController()) {
            return;
        }
        m_dialogs->showAlert(uikit::RemoveInaccessibleLockerDTO(),
                             [onRemove = std::move(onRemove)](DialogPresenter::AlertButton button) {
                                 // Only the second button removes the locker; another answer
                                 // leaves things as they are. An empty onRemove is allowed.
                                 if (button == DialogPresenter::AlertButton::second && onRemove) {
                                     onRemove();
                                 }
                             });
    }

private:
    std::shared_ptr<DialogPresenter> m_dialogs;
    std::shared_ptr<MainWindowAccessProviderProtocol> m_windows;
};

// What a locker asks of the list, without owning it (the list owns its lockers).
class ListOverview final : public LockersOverview {
public:
    bool anyLockerIn(LockerState state) const override {
        // Before the list is filled in, and after it is gone, no locker counts as being in the
        // state.
        const auto list = handler.lock();
        return list && list->anyLockerIn(state);
    }
    std::optional<std::string> presentedLockerUuid() const override {
        const auto list = handler.lock();
        return list ? list->presentedLockerUuid() : std::nullopt;
    }
    // Weak, because the list's locker factory holds the parts that hold this object. A strong
    // pointer would close that circle, and none of them would be freed.
    std::weak_ptr<UserLockersHandler> handler;
};

// Reads the settings at each call, so a sign-in or sign-out after the registration is seen.
// Without a signed-in user the result is nullopt.
std::optional<std::int64_t> currentUserId() {
    const std::optional<User> user = currentUser(*PersistentStorage::shared());
    return user ? std::optional<std::int64_t>(user->id) : std::nullopt;
}

bool networkReachable() {
    std::error_code error;
    const auto monitor = reachability::ReachabilityMonitor::shared(error);
    // Without a monitor nothing says the network is down.
    if (!monitor || monitor->startNotifier()) {
        return true;
    }
    // Reached only when the notifier started without an error, so the monitor's answer counts.
    return monitor->isReachable();
}

// A cloud locker's file cache: one that does not open is logged, and the locker mounts
// without it.
std::shared_ptr<RealmHelper> openLockerFileDatabase(const QUrl& containerURL,
                                                    const CXSecretBytes& signingKey) {
    try {
        return RealmHelper::open(containerURL.toLocalFile().toStdString(), signingKey,
                                 vexo::appLogger());
    } catch (const std::exception& error) {
        vexo::appLogger().error(std::string("Failed to open the locker's file database: ") +
                                error.what());
        return nullptr;
    }
}

// Each cloud locker's runner, over the core services and the quota provider resolved when the
// first one is made (some are stored after the list). The locker is held weakly: its file
// database is read at each run.
LockerSyncRunnerFactory syncRunnerFactory(const DependencySet& set) {
    // A std::function copies its closure, so the optional sits behind a shared pointer: copies of
    // the factory then share one set of services. Captured by value, the optional would be
    // separate in each copy and could not be assigned inside the const call.
    auto services = std::make_shared<std::optional<LockerSyncRunner::Services>>();
    // The set is captured by reference, so it must outlive this factory and its copies.
    return [&set, services](const Locker& locker) -> std::shared_ptr<LockerSyncRunning> {
        if (!*services) {
            *services = LockerSyncRunner::Services{
                set.require<CXCoreSyncService>(), set.require<CXCoreListFilesService>(),
                set.require<CXCoreForceRevertFilesService>(), set.resolve<CloudStorageProviding>()};
        }
        // This needs a locker already owned by a shared_ptr. Inside the locker's constructor
        // weak_from_this is still empty, and a runner made there would find no file database at
        // any run.
        const std::weak_ptr<const Locker> weak = locker.weak_from_this();
        return std::make_shared<LockerSyncRunner>(
            locker.uuid(), locker.mountedURL(),
            [weak] {
                // Locked for the length of the call. Once the locker is gone the runner gets a
                // null database instead of a dangling pointer.
                const auto alive = weak.lock();
                return alive ? alive->objectStoreHelper() : nullptr;
            },
            **services);
    };
}

// Opens a folder item with the signed-in user's keys.
std::function<CXSecretBytes(const api::LockerItem&, const CXSecretBytes&)> itemDecryption(
    PersistentStorage& settings, FolderItemsStorageProtocol& folderItems) {
    // One handler is shared by the copies of the returned function.
    const auto items =
        std::make_shared<ItemDecryptionHandler>(settings, folderItems, vexo::appLogger());
    return [items](const api::LockerItem& item, const CXSecretBytes& key) {
        return items->decryptItem(item, key);
    };
}

}  // namespace

void registerShareAnalytics(DependencySet& set) {
    // The analytics service listens to the unlock events of this user state, so the state has to
    // be stored first.
    const auto state = set.require<UserState>();
    set.store<ShareAnalyticsServiceProtocol>(
        ShareAnalyticsService::create(state->unlockLockerActionListenersPublisher.asObservable()));
}

void registerFreshUserLockersCreateService(DependencySet& set) {
    FreshUserLockersCreateService::Collaborators c;
    // The home folder is fixed here, while the user is passed as a function and read when needed:
    // the registration can run before anyone has signed in.
    c.home = QDir::homePath();
    c.currentUserId = &currentUserId;
    // The one provider of the cloud folders: the reconciler, the creation, the first lockers and
    // the list.
    c.cloudDirectory = set.require<CloudDirectoryProvider>();
    c.privateKeyValidatorService = set.require<SecretKeyGate>();
    c.resource = &welcomeFileResource;
    c.track = &Tracker::trackEvent;
    c.logger = &vexo::appLogger();
    set.store<FreshUserLockersCreateService>(std::make_shared<FreshUserLockersCreateService>(
        FreshUserLockersCreateService::welcomeFiles(), std::move(c)));
}

void registerCloudLockersListReconciler(DependencySet& set) {
    // Stored before the rest is built, because later registrations require this same object and
    // must not make a second one.
    const auto cloudDirectory = std::make_shared<CloudDirectoryProvider>();
    set.store<CloudDirectoryProvider>(cloudDirectory);
    const std::shared_ptr<PersistentStorage> settings = PersistentStorage::shared();
    const auto folderItems = set.require<FolderItemsStorageProtocol>();
    const auto decryptItem = itemDecryption(*settings, *folderItems);
    // Called twice below, so the reconciler and its analytics each get a retriever of their own
    // over the same sources. It captures the locals by reference and must not leave this function.
    const auto storedLockers = [&] {
        return LocallyStoredLockersRetrieverService::create(
            {settings, folderItems,
             std::make_shared<CurrentLockersListInCloudDirProvider>(*cloudDirectory), decryptItem});
    };
    // The provider goes in as a plain pointer, which owns nothing. The entry stored above keeps it
    // alive after the local pointer ends with this function.
    set.store<CloudLockersListReconcilerPort>(CloudLockersListReconciler::create(
        {.keyGate = set.require<SecretKeyGate>(),
         .settings = settings,
         .folderItems = folderItems,
         .directoryProvider = cloudDirectory.get(),
         .lockersRetrieverFromDir = storedLockers(),
         .instructionsHandler = std::make_shared<ReconcileInstructionsHandler>(
             ReconcileInstructionsHandler::Collaborators{
                 .directoryProvider = cloudDirectory.get(),
                 .folderItems = folderItems,
                 .removal = std::make_shared<BrowserItemRemoval>(),
                 .settings = settings,
                 .logger = &vexo::appLogger()}),
         .decryptItem = decryptItem,
         .analyticsTracker = std::make_shared<CloudLockersListReconcilerAnalytics>(
             storedLockers(), &Tracker::trackEvent),
         .optionItems = set.resolve<OptionItemService>(),
         .settingsStorage = set.resolve<SettingsStorageServiceProtocol>(),
         .logger = &vexo::appLogger()}));
}

// Works in three steps. First it fills the parts that each locker gets, then the collaborators of
// the list, and last it creates the list and closes the loops between them. Parts and list need
// each other, so what refers to the list is made empty first (the overview, the counter, the
// changes) and completed once the list exists. The order of the last step matters more than that
// of the first two.
void registerUserLockersHandler(DependencySet& set) {
    const std::shared_ptr<PersistentStorage> settings = PersistentStorage::shared();
    const auto folderItems = set.require<FolderItemsStorageProtocol>();
    const auto decryptItem = itemDecryption(*settings, *folderItems);
    // The cast gives null when the stored mount roots are of another class. The list's mountRoot
    // callback then answers nullopt.
    const auto mountRoot =
        std::dynamic_pointer_cast<const MountRoot>(set.require<LockerMountRoots>());
    const auto overview = std::make_shared<ListOverview>();

    LockerCollaborators lockers;
    lockers.fs = LockerFsExports::shared();
    lockers.mountRoot = mountRoot;
    lockers.mountWatcher = std::make_shared<mountwatch::MountWatcher>();
    lockers.folderItems = folderItems;
    lockers.decryptItem = decryptItem;
    lockers.openFileDatabase = &openLockerFileDatabase;
    lockers.lockers = overview;
    lockers.fuseFailure = std::make_shared<FuseFailurePresenter>();
    lockers.keyGate = set.require<SecretKeyGate>();
    lockers.mounterFolder = mounterBesideProgram();
    // Built from the settings at each call, so ids added after the registration count too.
    lockers.removedAccessLockerIds = [settings] {
        std::vector<std::string> ids;
        for (const QString& id : settings->get(defaultsKeys::removedAccessLockersId)) {
            ids.push_back(id.toStdString());
        }
        return ids;
    };
    lockers.logger = &vexo::appLogger();
    const std::shared_ptr<LockerChangeServices> changes = makeLockerChangeServices(set);
    lockers.changes = changes;
    // This callback and the sync ones below capture the settings and not the store they hand out.
    // A store exchanged later is picked up at the next call.
    lockers.cloudFiles = [settings] { return settings->cloudFilesListHandler(); };
    lockers.syncResults = [settings]() -> std::shared_ptr<LockerSyncResultsStoring> {
        return settings->syncMetadataStorage();
    };
    lockers.syncState.syncMetadata = [settings] { return settings->syncMetadataStorage(); };
    // The first listed locker with the uuid counts.
    lockers.syncState.fileRecords = [overview](const QString& lockerId) {
        // The list is looked up at each call, since it does not exist yet when this closure is
        // made. A missing list or an unknown id gives a null database.
        const auto list = overview->handler.lock();
        if (list) {
            for (const auto& listed : list->userLockers()) {
                // Lowered on both sides, because the two ids may differ in letter case: "AB-1"
                // finds "ab-1".
                if (listed->uuid().toLower() == lockerId.toLower()) {
                    return listed->objectStoreHelper();
                }
            }
        }
        return std::shared_ptr<RealmHelper>();
    };
    lockers.syncState.logger = &vexo::appLogger();
    // Compares addresses, not uuids. A second object made for the same locker, or one already
    // taken off the list, does not count as listed.
    lockers.isListed = [overview](const Locker& locker) {
        const auto list = overview->handler.lock();
        return list && std::any_of(list->userLockers().begin(), list->userLockers().end(),
                                   [&](const auto& listed) { return listed.get() == &locker; });
    };
    lockers.makeSyncRunner = syncRunnerFactory(set);
    lockers.track = &Tracker::trackEvent;
    lockers.trackSyncCompletion = &Tracker::trackSyncCompletion;
    // A locker whose folder does not exist yet is made in the core first.
    const auto creation = set.require<CXCoreCreateLockerService>();
    lockers.createLocker = [creation](LockerCreateProperties properties) {
        return creation->createLocker(std::move(properties));
    };

    UserLockersHandler::Collaborators c;
    // Completed with the list's file-operations counter once the list exists; no locker is made
    // before.
    const auto lockerParts = std::make_shared<LockerCollaborators>(std::move(lockers));
    // The closure holds lockerParts by pointer, so the counter put in further down reaches lockers
    // made through this function and through its copy. `lockers` has been moved from by now: a
    // later change has to go through lockerParts.
    c.makeLocker = [lockerParts](const QUrl& url, const std::optional<QString>& uuid,
                                 LockerType type) {
        return Locker::create(url, uuid, type, *lockerParts);
    };
    c.keyGate = set.require<SecretKeyGate>();
    c.recentLockers =
        std::make_shared<UserRecentLockerUrlsListStorageHandler>(settings, vexo::appLogger());
    c.settings = settings;
    c.folderItems = folderItems;
    c.decryptItem = decryptItem;
    c.shareAnalytics = set.resolve<ShareAnalyticsServiceProtocol>();
    c.track = &Tracker::trackEvent;
    c.alerts = std::make_shared<DialogLockerAlerts>(
        set.require<DialogPresenter>(), set.require<MainWindowAccessProviderProtocol>());
    // The keychain store is asked at each call, so a default locker changed during the run is the
    // one found.
    c.defaultLockerURL = [] { return KeychainStringStore::shared().defaultLockerURL(); };
    c.removeDefaultLockerURL = [] {
        KeychainStringStore::shared().remove(KeychainValueKey::defaultLockerURL);
    };
    const auto firstLockers = set.resolve<FreshUserLockersCreateService>();
    // Copied, because `c` is moved into the list below while the first-lockers service still needs
    // the function for its attach.
    const UserLockersHandler::MakeLocker makeLocker = c.makeLocker;
    if (firstLockers) {
        c.firstLockers = firstLockers;
    } else {
        c.firstLockers = std::make_shared<NoFirstLockers>();
    }
    // The closure shares ownership of the provider and makes a fresh directory list at each call,
    // for the user id it is given.
    c.cloudLockersOnDisk = [cloud = set.require<CloudDirectoryProvider>()](const QString& userId) {
        return CurrentLockersListInCloudDirProvider(*cloud).lockers(userId);
    };
    c.cloudSync = std::make_shared<CloudLockersNotSyncing>(vexo::appLogger());
    c.isNetworkReachable = &networkReachable;
    // Hands back the function to run instead of running it: asking for the hook does not yet
    // dismiss a tooltip.
    c.lockerOpenedHook = [] { return std::function<void()>(&OnboardingTooltipDismisser::dismiss); };
    // Runs on a thread of its own, so that a large folder does not hold up the caller. The path is
    // copied in because the URL reference may end before the thread does. Nothing waits for the
    // thread or hears its result, so the folder can still be there when the call returns.
    c.deleteFolder = [](const QUrl& folder) {
        std::thread([path = folder.toLocalFile()] { QDir(path).removeRecursively(); }).detach();
    };
    c.fs = LockerFsExports::shared();
    c.mountRoot = [mountRoot] {
        return mountRoot ? mountRoot->path() : std::optional<std::string>();
    };
    c.mountTable = &mountwatch::MountInfo::readOwn;
    c.logger = &vexo::appLogger();

    // `c` is moved from here on. What is still needed of it was copied before: makeLocker and
    // firstLockers.
    const auto handler = UserLockersHandler::create(std::move(c));
    // Completes the parts that the locker factory shares. A locker made before this line would be
    // given none of the list's counter.
    lockerParts->operationsCounter = handler->fileOperationsCounter();
    // Filled in before the services below are attached, so that a locker made through one of them
    // already finds its list.
    overview->handler = handler;
    changes->attach(handler);
    if (firstLockers) {
        firstLockers->attach(handler, makeLocker);
    }
    // One object under both types, so code that resolves the class and code that resolves the
    // protocol share the same list.
    set.store<UserLockersHandler>(handler);
    set.store<UserLockersHandlerProtocol>(handler);
    // The reconciler, the lockers port and the sync activity are attached only when stored before
    // this point. Each cast picks the class that takes a list; another implementation of the same
    // port is left alone.
    if (const auto reconciler = std::dynamic_pointer_cast<CloudLockersListReconciler>(
            set.resolve<CloudLockersListReconcilerPort>())) {
        reconciler->attach(handler);
    }
    if (const auto port =
            std::dynamic_pointer_cast<LockerListLockersPort>(set.resolve<LockersPort>())) {
        port->attach(handler);
    }
    if (const auto activity =
            std::dynamic_pointer_cast<LockerListSyncActivity>(set.resolve<SyncActivity>())) {
        activity->attach(handler);
    }
}

void registerUnlockService(DependencySet& set) {
    set.store<Unlockable>(
        std::make_shared<UnlockService>(set.require<PrivateKeyDecryptionServiceProtocol>(),
                                        set.resolve<CloudKeysRetrieverProtocol>(),
                                        set.require<KeychainServiceProtocol>(), vexo::appLogger()));
}

void registerLockService(DependencySet& set) {
    // Resolved and not required: without a user state the notification below does nothing, and the
    // lock service is still made.
    const auto userState = set.resolve<UserState>();
    // Both core services are captured by the callbacks, which keeps them alive as long as the lock
    // service holds those. The callbacks return the session calls' results to it.
    const auto destroy = set.require<CXCoreDestroyService>();
    const auto account = set.require<CXCoreAccountService>();
    set.store<LockServiceProtocol>(std::make_shared<LockService>(LockService::Collaborators{
        set.require<PrivateKeyValidatorServiceProtocol>(),
        [userState] {
            if (userState) {
                userState->notifyLockLockerAction();
            }
        },
        set.require<UserLockersHandler>(), [destroy] { return destroy->destroySession(); },
        [account] { return account->createAccountSession(); }}));
}

std::function<void(LockerCreationSource)> createLockerPanelOpener(DependencyResolver& resolver) {
    // Weak, so that a closure kept by a menu or button does not keep the list alive. The other
    // parts are shared and stay with the closure.
    const std::weak_ptr<UserLockersHandler> list = resolver.resolve<UserLockersHandler>();
    const auto dialogs = resolver.resolve<DialogPresenter>();
    const auto windows = resolver.resolve<MainWindowAccessProviderProtocol>();
    const auto mountRoot =
        std::dynamic_pointer_cast<const MountRoot>(resolver.resolve<LockerMountRoots>());
    const auto reconciler = resolver.resolve<CloudLockersListReconcilerPort>();
    const auto cloudDirectory = resolver.resolve<CloudDirectoryProvider>();
    return [list, dialogs, windows, mountRoot, reconciler,
            cloudDirectory](LockerCreationSource source) {
        // Checked at each call: with the list gone or no main window open, the request is dropped
        // without a message.
        if (list.expired() || !windows || !windows->firstMainWindow()) {
            return;
        }
        // Made anew for each panel, because it is moved into the panel at the end.
        CreateLockerViewModel::Collaborators c;
        c.home = QDir::homePath();
        c.currentUserId = &currentUserId;
        c.cloudDirectory = cloudDirectory;
        bindToList(c, list);
        c.reconciler = reconciler;
        c.track = &Tracker::trackEvent;
        c.hasForbiddenFileNameCharacters = &hasForbiddenFileNameCharacters;
        c.startsOrEndsWithSpaceOrDot = &uikit::startsOrEndsWithSpaceOrDot;
        c.mountRoot = [mountRoot] {
            return mountRoot ? mountRoot->path() : std::optional<std::string>();
        };
        c.mountTable = &mountwatch::MountInfo::readOwn;
        c.logger = &vexo::appLogger();
        presentCreateLockerPanel(windows->firstMainWindow(), source, std::move(c), dialogs);
    };
}

// Offers the list's own check outside this file, so that both give the same answer, including
// "reachable" when no monitor can be had.
bool isNetworkReachable() {
    return networkReachable();
}

}  // namespace cofferix
