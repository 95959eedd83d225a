#include "shell/app/ServiceRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <thread>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/Logger.h"
#include "account/AccountStateModule.h"
#include "account/user/UserService.h"
#include "account/user/UserState.h"
#include "analytics/Tracker.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/ItemsApiComponent.h"
#include "api/components/KeychainApiComponent.h"
#include "api/components/ShareApiComponent.h"
#include "api/components/StorageValuesApiComponent.h"
#include "browser/actions/AddFilesToLockerSourceCheckService.h"
#include "cloudsync/quota/CloudStorage.h"
#include "cloudsync/reconcile/CloudLockersListReconciler.h"
#include "common/device/BundleInformation.h"
#include "common/device/PlatformUUID.h"
#include "common/files/FileLocation.h"
#include "core/CXCoreClient.h"
#include "core/CoreClientServices.h"
#include "core/identity/CXCoreIdentitySetup.h"
#include "core/identity/RootFolderServicePort.h"
#include "dispatch/GlobalQueue.h"
#include "flags/FeatureRepository.h"
#include "foundation/DependencySet.h"
#include "foundation/DeploymentConfig.h"
#include "identity/cloudkeys/CloudKeysrepairServiceDependencyModule.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/FolderItemsService.h"
#include "identity/keychain/ItemKeychainService.h"
#include "identity/keychain/KeyStoreServices.h"
#include "identity/keychain/KeychainService.h"
#include "identity/trust/TrustedIdentityKeys.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "identity/unlock/UnlockServices.h"
#include "items/ItemDecryptionHandler.h"
#include "lockers/list/LockerListPorts.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/ports/ModalNotification.h"
#include "lockers/readonly/ReadonlyFileOpenCoordinator.h"
#include "lockers/readonly/ReadonlyItemService.h"
#include "lockers/runtime/Locker.h"
#include "lockers/runtime/MountRoot.h"
#include "mqtt/MosquittoClient.h"
#include "net/RetryPolicy.h"
#include "notifications/list/NotificationCenterMessageService.h"
#include "notifications/list/NotificationCenterStatusService.h"
#include "notifications/list/NotificationFilterService.h"
#include "notifications/list/NotificationPendingNewUsersService.h"
#include "notifications/list/NotificationRemovedShareService.h"
#include "notifications/list/NotificationShareInvitesService.h"
#include "notifications/list/NotificationViewModel.h"
#include "notifications/list/NotificationsCreateService.h"
#include "notifications/mqtt/MqttManager.h"
#include "notifications/mqtt/NotifcationCenterConnectionService.h"
#include "organizations/services/OrganizationInviteService.h"
#include "organizations/services/RootFolderService.h"
#include "sharing/ports/ShareMessagesSource.h"
#include "sharing/services/ShareCommonPayload.h"
#include "sharing/services/ShareInviteService.h"
#include "sharing/services/ShareRequestPayloadService.h"
#include "sharing/services/ShareService.h"
#include "sharing/services/ShareUserListService.h"
#include "shell/LockersPort.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinator.h"
#include "shell/QtDialogPresenter.h"
#include "shell/ScreenFactory.h"
#include "shell/app/CXCoreLogger.h"
#include "shell/app/LockerChangesRegistration.h"
#include "shell/app/LockerListRegistration.h"
#include "shell/app/LockerSyncRegistration.h"
#include "shell/app/ShareRecipientsDependencies.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "shell/inactivity/DBusSessionEvents.h"
#include "shell/inactivity/InactivityService.h"
#include "shell/inactivity/OSSystemService.h"
#include "shell/inactivity/SignedIn.h"
#include "shell/inactivity/SyncActivity.h"
#include "shell/integrations/CrashReporter.h"
#include "shell/integrations/LogoutServicePort.h"
#include "shell/opening/FileOpeningService.h"
#include "shell/opening/UserReadiness.h"
#include "shell/updates/ProcessRelauncher.h"
#include "shell/updates/VexoUpdater.h"
#include "signin/SignInServices.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageRepository.h"

namespace cofferix {

namespace {

template <class T>
RegistrationRow entry(std::function<std::shared_ptr<T>(DependencySet&)> make) {
    return {ServiceName<T>::value,
            [make = std::move(make)](DependencySet& set) { set.store<T>(make(set)); }};
}

SignedInCheck signedIn() {
    return storedSignIn(KeychainStringStore::shared(), PersistentStorage::shared());
}

// The user state's readiness, for what waits until the user is signed in with keys.
class UserStateReadiness final : public UserReadiness {
public:
    explicit UserStateReadiness(std::shared_ptr<UserState> state) : m_state(std::move(state)) {}
    bool isUserReady() const override { return m_state->isUserReady(); }
    void addUserBecameReadyListener(std::function<void()> listener) override {
        m_state->userBecameReadyListeners.push_back(std::move(listener));
    }

private:
    const std::shared_ptr<UserState> m_state;
};

// The broker connection's thread must end with the application object, before the exit
// handlers take down the TLS library it uses.
std::weak_ptr<mqtt::MqttClient>& endingClient() {
    static std::weak_ptr<mqtt::MqttClient> client;
    return client;
}

void endWithTheApplication(const std::shared_ptr<mqtt::MqttClient>& client) {
    endingClient() = client;
    qAddPostRoutine([] {
        const auto ending = endingClient().lock();
        if (!ending) {
            return;
        }
        ending->disconnect();
        // Bounded: an exit must not hang on a broker that does not answer.
        for (int wait = 0;
             wait < 200 && ending->connectionState() != mqtt::ConnectionState::disconnected;
             ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

}  // namespace

std::vector<RegistrationRow> registrationTable() {
    return {
        entry<UserAPIStateListenerServiceProtocol>(
            [](DependencySet&) { return std::make_shared<UserAPIStateListenerService>(); }),
        // The one broker connection over libmosquitto; the broker comes only from the token reply.
        entry<MqttManagerProtocol>([](DependencySet&) {
            auto client = std::make_shared<mqtt::MosquittoClient>();
            endWithTheApplication(client);
            return MqttManager::create(
                {.client = client,
                 .currentUser = [] { return currentUser(*PersistentStorage::shared()); },
                 .platformUUID = [] { return readPlatformUUID(); },
                 .shortVersion = shortVersionString(*vexo::Bundle::main()),
                 .pinnedCertificatePath = &net::pinnedBrokerCertificatePath,
                 .logger = &vexo::appLogger()});
        }),
        {"CofferixAPIDependencyModule",
         [](DependencySet& set) {
             CofferixAPIDependencyModule::registerModule(set, CrashReporter::shared());
         }},
        entry<MainWindowAccessProviderProtocol>(
            [](DependencySet&) { return std::make_shared<MainWindowAccessProvider>(); }),
        entry<ModalViewsCoordinatorProtocol>([](DependencySet& set) {
            return std::make_shared<ModalViewsCoordinator>(
                set.require<MainWindowAccessProviderProtocol>());
        }),
        entry<DialogPresenter>([](DependencySet& set) {
            return std::make_shared<QtDialogPresenter>(
                set.require<ModalViewsCoordinatorProtocol>(),
                set.require<MainWindowAccessProviderProtocol>());
        }),
        {"KeyStoreServices",
         [](DependencySet& set) { registerKeyStoreServices(set, PersistentStorage::shared()); }},
        // The cache of the user's folder items, which the root folder service answers from.
        {"FolderItemsStorageProtocol", &registerFolderItemsStorage},
        // Sharing a locker: the grants, the invitations, the payload over both, the share.
        entry<ShareRequestExistingUserPayloadServiceProtocol>([](DependencySet& set) {
            return std::make_shared<ShareRequestExistingUserPayloadService>(
                set.require<ItemKeychainServiceProtocol>(), set.require<FolderItemsService>(),
                PersistentStorage::shared(), std::make_shared<const CryptoToolbox>());
        }),
        entry<ShareRequestNonExistingUserPayloadServiceProtocol>([](DependencySet&) {
            return std::make_shared<ShareRequestNonExistingUserPayloadService>(
                std::make_shared<const CryptoToolbox>());
        }),
        entry<ShareRequestPayloadServiceProtocol>([](DependencySet& set) {
            return std::make_shared<ShareRequestPayloadService>(
                set.require<ShareRequestExistingUserPayloadServiceProtocol>(),
                set.require<ShareRequestNonExistingUserPayloadServiceProtocol>(),
                PersistentStorage::shared());
        }),
        entry<ShareServiceProtocol>([](DependencySet& set) {
            const auto shareComponent = std::dynamic_pointer_cast<ShareApiComponent>(
                set.require<ShareApiComponentProtocol>());
            return std::make_shared<ShareService>(ShareService::Collaborators{
                .keychainService = set.require<KeychainServiceProtocol>(),
                .itemsStorageRepository = set.require<FolderItemsStorageProtocol>(),
                .shareRequestPayloadService = set.require<ShareRequestPayloadServiceProtocol>(),
                .trustKeysApiComponent = set.require<IdentitiesApiComponentProtocol>(),
                .shareApiClient = shareComponent ? shareComponent->apiClient()
                                                 : set.require<APIServiceProtocol>(),
                .trustedIdentityKeys = std::make_shared<TrustedIdentityKeys>(
                    PersistentStorage::shared(), vexo::appLogger()),
                .persistanceStorage = PersistentStorage::shared(),
                .toolbox = std::make_shared<const CryptoToolbox>(),
                .isNetworkReachable = &isNetworkReachable,
                // The locker list comes later in the table; it is looked up at each share, on
                // the main thread as the list is, in the set that outlives every service.
                .listedLockerUuid = [&set](const QUrl& containerURL) -> std::optional<QString> {
                    const auto list = set.resolve<UserLockersHandler>();
                    if (list) {
                        for (const auto& locker : list->userLockers()) {
                            if (isSameLocation(locker->containerURL(), containerURL)) {
                                return locker->uuid();
                            }
                        }
                    }
                    return std::nullopt;
                },
                .logger = &vexo::appLogger()});
        }),
        {"SubscriptionStatusServiceProtocol", &AccountStateModule::registerSubscriptionStatus},
        {"KeyDecryptionServices",
         [](DependencySet& set) {
             registerKeyDecryptionServices(
                 set, {PersistentStorage::shared(), CrashReporter::shared(), &Tracker::trackEvent});
         }},
        // The ports the sign-out and lockers areas fill later: the roots lockers mount under and
        // whether one syncs.
        entry<LockerMountRoots>([](DependencySet&) {
            return std::make_shared<MountRoot>(MountRoot::Settings::fromEnvironment(),
                                               vexo::appLogger());
        }),
        // The locker list's own views, told of the list once its row has made it.
        entry<LockersPort>(
            [](DependencySet&) { return std::make_shared<LockerListLockersPort>(); }),
        entry<SyncActivity>(
            [](DependencySet&) { return std::make_shared<LockerListSyncActivity>(); }),
        entry<SessionEvents>(
            [](DependencySet&) { return DBusSessionEvents::forThisSession(vexo::appLogger()); }),
        entry<InactivityServiceProtocol>([](DependencySet& set) {
            return std::make_shared<InactivityService>(InactivityService::Collaborators{
                PersistentStorage::shared(), signedIn(), set.require<SessionEvents>(),
                set.require<SyncActivity>()});
        }),
        entry<FeatureRepositoryProtocol>([](DependencySet& set) {
            return FeatureRepository::create(
                {.apiService = set.require<APIServiceProtocol>(),
                 .testGroup = storedTestGroup(PersistentStorage::shared()),
                 .logger = vexo::appLogger()});
        }),
        entry<VexoUpdaterType>([](DependencySet& set) {
            return std::make_shared<VexoUpdater>(
                updateEngineConfiguration(DeploymentConfig::current(), *vexo::Bundle::main()),
                VexoUpdater::Collaborators{
                    set.require<FeatureRepositoryProtocol>(), std::make_shared<ScreenFactory>(),
                    set.require<DialogPresenter>(), std::make_shared<ProcessRelauncher>(),
                    vexo::appLogger()});
        }),
        entry<OSSystemServiceProtocol>([](DependencySet& set) {
            return std::make_shared<OSSystemService>(set.require<SessionEvents>(), signedIn());
        }),
        // The organisations area's root folder service, which the core's identity set-up also
        // asks for the stored root folder.
        {"RootFolderServiceProtocol",
         [](DependencySet& set) {
             const auto service = RootFolderService::create(
                 set.require<APIServiceProtocol>(), set.require<FolderItemsStorageProtocol>(),
                 PersistentStorage::shared());
             set.store<RootFolderServiceProtocol>(service);
             set.store<RootFolderServicePort>(service);
         }},
        // The core's log starts before the core interface object is fetched, so that what the
        // core says from then on reaches this run's file.
        entry<CXCoreLoggerProtocol>([](DependencySet&) {
            CXCoreLogger::startCoreLog(CXCoreLogger::logFilePath());
            return std::make_shared<CXCoreLogger>();
        }),
        // Over CXCxcoreInterface::get(), with its calls on the serial queue "com.cxcore.queue".
        entry<CXCoreClientProtocol>(
            [](DependencySet&) { return std::make_shared<CXCoreClient>(); }),
        {"CXCoreClientServices", &registerCoreClientServices},
        // The identities the core is given after each unlock.
        {"CXCoreIdentitySetup", &registerIdentitySetup},
        entry<CXCoreDestroyService>([](DependencySet& set) {
            return std::make_shared<CXCoreDestroyService>(set.require<CXCoreClientProtocol>());
        }),
        {"CXCoreLockerServices", &registerCoreLockerServices},
        // The one source of the unlocked secret key, which the option item waits on.
        {"PrivateKeyValidatorService",
         [](DependencySet& set) {
             registerPrivateKeyValidatorService(set, PersistentStorage::shared());
             registerOptionItemService(set, set.require<SecretKeyGate>());
         }},
        // The user's cloud file lists, made by the unlock before the locker list reloads.
        {"CloudFilesListHandlerFactory", &registerCloudFilesListHandlerFactory},
        // The user's sync results store, made by the unlock as well.
        {"LockerSyncMetadataStorageFactory", &registerLockerSyncMetadataStorageFactory},
        // The user record and its state (42 before it, 44 after it).
        {"UserServiceProtocol", &AccountStateModule::registerUserService},
        {"CloudLockersListReconcilerPort", &registerCloudLockersListReconciler},
        {"CXCoreDeleteLockerServiceProtocol", &registerDeleteLockerService},
        {"ShareAnalyticsServiceProtocol", &registerShareAnalytics},
        {"FreshUserLockersCreateServiceProtocol", &registerFreshUserLockersCreateService},
        {"UserLockersServiceType", &registerUserLockersHandler},
        // The rename flow over the list, which the core's rename hands its chain to.
        {"CXCoreRenameLockerServiceProtocol", &registerRenameLockerService},
        entry<CXCoreForceRevertFilesService>([](DependencySet& set) {
            return std::make_shared<CXCoreForceRevertFilesService>(
                set.require<CXCoreClientProtocol>());
        }),
        // The renewal of the vault token, for the API client and the core client.
        {"VaultTokenServiceProtocol",
         [](DependencySet& set) {
             AccountStateModule::registerVaultTokenService(set,
                                                           set.require<CXCoreClientProtocol>());
         }},
        entry<FileOpeningServiceProtocol>([](DependencySet& set) {
            const std::shared_ptr<KeychainServiceProtocol> keychain =
                set.require<KeychainServiceProtocol>();
            return std::make_shared<FileOpeningService>(FileOpeningService::Collaborators{
                signedIn(), [keychain] { return keychain->secretKey().has_value(); },
                std::make_shared<LockerListOpening>(set.require<UserLockersHandler>()),
                std::make_shared<UserStateReadiness>(set.require<UserState>()),
                set.require<DialogPresenter>(), &Tracker::trackEvent,
                &FileOpeningService::mountedLockerPoints, QDir::homePath(), &vexo::appLogger(),
                &dispatch::globalQueue(dispatch::QoS::UserInitiated)});
        }),
        entry<KeychainApiComponentProtocol>([](DependencySet& set) {
            return std::make_shared<KeychainApiComponent>(set.require<APIServiceProtocol>(),
                                                          vexo::appLogger());
        }),
        entry<StorageValuesApiComponentProtocol>([](DependencySet& set) {
            return std::make_shared<StorageValuesApiComponent>(set.require<APIServiceProtocol>(),
                                                               vexo::appLogger());
        }),
        {"CloudKeysrepairServiceDependencyModule",
         [](DependencySet& set) { CloudKeysrepairServiceDependencyModule::registerServices(set); }},
        {"Unlockable", &registerUnlockService},
        {"LockServiceProtocol", &registerLockService},
        // The quota the sync runs, the sign-in and the sidebar refresh.
        entry<CloudStorageProviding>([](DependencySet& set) {
            return std::make_shared<CloudStorage>(set.require<CXCoreQuotaService>(),
                                                  PersistentStorage::shared(), vexo::appLogger());
        }),
        entry<OrganizationInviteServiceProtocol>([](DependencySet& set) {
            return OrganizationInviteService::create(
                {set.require<APIServiceProtocol>(), set.require<UserServiceProtocol>(),
                 set.require<RootFolderServiceProtocol>(), PersistentStorage::shared()});
        }),
        // The view-only open alert over the notification centre's modal presenter, which stands
        // behind its port until it lands.
        entry<ReadonlyItemServiceProtocol>([](DependencySet&) {
            return std::make_shared<ReadonlyItemService>(PersistentStorage::shared());
        }),
        entry<ModalNotification>([](DependencySet&) {
            return std::make_shared<NoModalNotification>(vexo::appLogger());
        }),
        entry<ReadonlyFileOpenCoordinatorInterface>([](DependencySet& set) {
            return std::make_shared<ReadonlyFileOpenCoordinator>(
                set.require<ModalNotification>(), set.require<ReadonlyItemServiceProtocol>());
        }),
        // Brings the broker connection online; sign-in, sign-out and the launch use it through
        // their port.
        entry<NotifcationCenterConnectionServiceProtocol>([](DependencySet& set) {
            const auto service = NotifcationCenterConnectionService::create(
                {.mqttClient = set.require<MqttManagerProtocol>(),
                 .apiService = set.require<APIServiceProtocol>(),
                 .retryPolicy = &net::defaultRetryPolicy(),
                 .scheduling = net::Retrier::defaultScheduling(),
                 .addUserBecameReadyListener =
                     [state = set.require<UserState>()](UserState::Listener listener) {
                         state->userBecameReadyListeners.push_back(std::move(listener));
                     },
                 .logger = &vexo::appLogger()});
            set.store<NotificationCenterConnectionPort>(service);
            return service;
        }),
        // The notification centre's bookkeeping in the settings, and its two share sources.
        entry<NotificationFilterServiceProtocol>([](DependencySet&) {
            return std::make_shared<NotificationFilterService>(PersistentStorage::shared());
        }),
        entry<NotificationRemovedShareServiceProtocol>([](DependencySet& set) {
            return NotificationRemovedShareService::create(
                {.userStateService = set.require<UserState>(),
                 .userLockerHandler = set.require<UserLockersHandler>(),
                 .keychainService = set.require<KeychainServiceProtocol>(),
                 .track = &Tracker::trackEvent,
                 .now = [] { return QDateTime::currentDateTimeUtc(); },
                 .logger = &vexo::appLogger()});
        }),
        entry<NotificationPendingNewUsersServiceProtocol>([](DependencySet& set) {
            return std::make_shared<NotificationPendingNewUsersService>(
                set.require<ShareApiComponentProtocol>(), PersistentStorage::shared(),
                vexo::appLogger());
        }),
        entry<NotificationShareInvitesServiceProtocol>([](DependencySet& set) {
            const auto items = std::make_shared<ItemDecryptionHandler>(
                *PersistentStorage::shared(), *set.require<FolderItemsStorageProtocol>(),
                vexo::appLogger());
            return std::make_shared<NotificationShareInvitesService>(
                NotificationShareInvitesService::Collaborators{
                    .itemsAPI = set.require<ItemsApiComponentProtocol>(),
                    .persistanceStorage = PersistentStorage::shared(),
                    .keychainService = set.require<KeychainServiceProtocol>(),
                    .decryptItem =
                        [items](const api::LockerItem& item, const CXSecretBytes& key) {
                            return items->decryptItem(item, key);
                        },
                    .logger = &vexo::appLogger()});
        }),
        entry<NotificationCenterStatusServiceProtocol>([](DependencySet&) {
            return std::make_shared<NotificationCenterStatusService>(
                PersistentStorage::shared(), [] { return QDateTime::currentDateTimeUtc(); });
        }),
        // The hub of the notification list; it starts listening as it is made.
        entry<NotificationsCreateServiceProtocol>([](DependencySet& set) {
            return std::make_shared<NotificationsCreateService>(
                set.require<NotificationShareInvitesServiceProtocol>(),
                set.require<NotificationPendingNewUsersServiceProtocol>(),
                set.require<NotificationRemovedShareServiceProtocol>());
        }),
        entry<NotificationCenterMessageServiceProtocol>([](DependencySet& set) {
            return NotificationCenterMessageService::create(
                {.mqttClient = set.require<MqttManagerProtocol>(),
                 .userStateService = set.require<UserState>(),
                 .statusService = set.require<NotificationCenterStatusServiceProtocol>(),
                 .removedShareService = set.require<NotificationRemovedShareServiceProtocol>(),
                 .filterService = set.require<NotificationFilterServiceProtocol>(),
                 .notificationCreateService = set.require<NotificationsCreateServiceProtocol>(),
                 .logger = &vexo::appLogger()});
        }),
        // The share actions' signatures, and the invitations' accept and decline over them.
        entry<ShareCommonPayloadProtocol>([](DependencySet& set) {
            return std::make_shared<ShareCommonPayload>(PersistentStorage::shared(),
                                                        set.require<KeychainServiceProtocol>(),
                                                        std::make_shared<const CryptoToolbox>());
        }),
        entry<ShareInviteServiceProtocol>([](DependencySet& set) {
            return std::make_shared<ShareInviteService>(set.require<ShareApiComponentProtocol>(),
                                                        set.require<ShareCommonPayloadProtocol>());
        }),
        // The cached recipient lists; the broker's share messages reach it through its port
        // (kept when one is stored already).
        entry<ShareUserListServiceProtocol>([](DependencySet& set) {
            if (!set.resolve<ShareMessagesSource>()) {
                set.store<ShareMessagesSource>(std::make_shared<NoShareMessages>());
            }
            return ShareUserListService::create(
                set.require<FolderItemsService>(), set.require<ShareMessagesSource>(),
                set.require<UserState>()->unlockLockerActionListenersPublisher.asObservable());
        }),
        // The popover's view model, the hub's delegate.
        entry<NotificationViewModelProtocol>([](DependencySet& set) {
            return NotificationViewModel::create(
                set.require<NotificationCenterMessageServiceProtocol>());
        }),
        // The sign-in, and the sign-out behind the shell's logout port.
        {"LoginServiceProtocol",
         [](DependencySet& set) {
             const auto reconciler = std::dynamic_pointer_cast<CloudLockersListReconciler>(
                 set.resolve<CloudLockersListReconcilerPort>());
             registerSignInServices(
                 set, [activity = set.require<SyncActivity>()] { return activity->anySyncing(); },
                 [reconciler] {
                     if (reconciler) {
                         reconciler->enableAnalytics();
                     }
                 });
         }},
        entry<AddFilesToLockerSourceCheckServiceProtocol>(
            [](DependencySet&) { return std::make_shared<AddFilesToLockerSourceCheckService>(); }),
        {"ShareRecipientsDependencies", &ShareRecipientsDependencies::resolve},
    };
}

void registerDependencies(DependencySet& set, const std::vector<RegistrationRow>& rows) {
    for (const RegistrationRow& row : rows) {
        row.store(set);
    }
}

void registerApplicationServices(DependencySet& set) {
    registerDependencies(set, registrationTable());
}

const std::vector<std::string_view>& pendingRegistrations() {
    static const std::vector<std::string_view> pending = {
        "FeedbackNetworkingServiceProtocol",
        "DropboxServiceProtocol",
        "LockersRemoteCheckServiceProtocol",
        "UpdateItemsCloudInformationProtocol",
        "OpenfileShowInfoModalCoordinatorInterface",
        "ShareDeleteUserServiceProtocol",
        "ShareLeaveServiceProtocol",
        "ShareLeaveLockerViewModelProtocol",
        "ShareEmailValidationServiceProtocol",
        "ReshareNewUsersServiceProtocol",
        "ShareAcceptViewModelProtocol",
        "ShareDeclineViewModelProtocol",
        "CenterSceneControllerCallbackSetup",
        "SyncServiceProtocol",
        "NoShareFetchUserListViewModelProtocol",
        "LockersMigrationCloudKeysServiceProtocol",
        "LockerMigrationScenarioProtocol",
        "LockerMigrationDownloadScenarioProtocol",
        "LockersSyncStateObserverServiceProtocol",
        "LockersMigrationServiceProtocol",
        "LockersMigrationPermissionsServiceProtocol",
        "LockersMigrationToolbarServiceProtocol",
        "LockersMigrationNotificationPresenterProtocol",
        "LockersMigrationScreenPresenterProtocol",
        "LockersMigrationCenterPanelPresenterProtocol",
        "LockersMigrationActionRemovePresenterProtocol",
        "LockersMigrationActionDownloadPresenterProtocol",
        "LockersMigrationBlockerScreenPresenterProtocol",
        "LockersMigrationCoordinatorProtocol",
    };
    return pending;
}

const std::vector<std::string_view>& portRegistrations() {
    static const std::vector<std::string_view> ports = {
        "DialogPresenter",
        "FolderItemsService",
        "LogoutServicePort",
        "LockerMountRoots",
        "SyncActivity",
        "SessionEvents",
        "LockersPort",
        "UserLockersHandlerProtocol",
        "FolderItemsStorageProtocol",
        "RootFolderServicePort",
        "KeyDerivationQueue",
        "KeychainDecryptionServiceProtocol",
        "SecretKeyGate",
        "UserState",
        "OptionItemService",
        "OptionItemMigrationManaging",
        "CloudFilesListHandlerFactory",
        "LockerSyncMetadataStorageFactory",
        "CloudDirectoryProvider",
        "CloudLockersListReconcilerPort",
        "ModalNotification",
        "NotificationCenterConnectionPort",
        "ShareMessagesSource",
    };
    return ports;
}

}  // namespace cofferix
