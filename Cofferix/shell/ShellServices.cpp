#include "shell/ShellServices.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "VexoLogger/Logger.h"
#include "account/AccountStateModule.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/KeychainApiComponent.h"
#include "api/components/StorageValuesApiComponent.h"
#include "core/CoreClientServices.h"
#include "core/identity/CXCoreIdentitySetup.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "identity/keychain/KeyStoreServices.h"
#include "shell/KitBridges.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinator.h"
#include "shell/QtDialogPresenter.h"
#include "shell/ScreenFactory.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "shell/inactivity/DBusSessionEvents.h"
#include "shell/inactivity/InactivityService.h"
#include "shell/inactivity/OSSystemService.h"
#include "shell/inactivity/SyncActivity.h"
#include "shell/updates/ForceUpdateFeature.h"
#include "shell/updates/ProcessRelauncher.h"
#include "shell/updates/VexoUpdater.h"
#include "signin/SignInServices.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "uikit/strings/Localization.h"

static void initApplicationResources() {
    Q_INIT_RESOURCE(cofferix);
}

namespace cofferix {

void registerShellServices(DependencySet& set) {
    // The API client resolves the listener; both come before the main-window access provider.
    set.store<UserAPIStateListenerServiceProtocol>(std::make_shared<UserAPIStateListenerService>());
    CofferixAPIDependencyModule::registerModule(set);
    // Two components of the account service that the API module leaves to the application.
    set.store<KeychainApiComponentProtocol>(std::make_shared<KeychainApiComponent>(
        set.resolve<APIServiceProtocol>(), vexo::appLogger()));
    set.store<StorageValuesApiComponentProtocol>(std::make_shared<StorageValuesApiComponent>(
        set.resolve<APIServiceProtocol>(), vexo::appLogger()));
    registerKeyStoreServices(set, PersistentStorage::shared());
    registerFolderItemsStorage(set);
    registerRootFolderService(set);
    // The core client and its services, then the identities it is given after each unlock.
    registerCoreClientServices(set);
    registerIdentitySetup(set);
    auto provider = std::make_shared<MainWindowAccessProvider>();
    set.store<MainWindowAccessProviderProtocol>(provider);
    auto coordinator = std::make_shared<ModalViewsCoordinator>(provider);
    set.store<ModalViewsCoordinatorProtocol>(coordinator);
    set.store<DialogPresenter>(std::make_shared<QtDialogPresenter>(coordinator, provider));
    // The account's state (the vault token's renewal for the API and the core client among it),
    // then the sign-in and sign-out over it.
    AccountStateModule::registerModule(set, set.resolve<CXCoreClientProtocol>());
    registerSignInServices(set);
    // The ports the lockers area fills later: the roots it mounts under and whether it syncs.
    set.store<LockerMountRoots>(std::make_shared<NoLockerMountRoots>());
    set.store<SyncActivity>(std::make_shared<NothingSyncs>());
    set.store<SessionEvents>(DBusSessionEvents::forThisSession(vexo::appLogger()));
    const SignedInCheck signedIn =
        storedSignIn(KeychainStringStore::shared(), PersistentStorage::shared());
    set.store<InactivityServiceProtocol>(
        std::make_shared<InactivityService>(InactivityService::Collaborators{
            PersistentStorage::shared(), signedIn, set.resolve<SessionEvents>(),
            set.resolve<SyncActivity>()}));
    set.store<ForceUpdateFeature>(std::make_shared<ForceUpdateOff>());
    set.store<VexoUpdaterType>(std::make_shared<VexoUpdater>(
        updateEngineConfiguration(DeploymentConfig::current(), *vexo::Bundle::main()),
        VexoUpdater::Collaborators{set.resolve<ForceUpdateFeature>(),
                                   std::make_shared<ScreenFactory>(),
                                   set.resolve<DialogPresenter>(),
                                   std::make_shared<ProcessRelauncher>(), vexo::appLogger()}));
    set.store<OSSystemServiceProtocol>(
        std::make_shared<OSSystemService>(set.resolve<SessionEvents>(), signedIn));
}

void installKitServices() {
    static ShellKitLogger logger;
    static StoredKitSettings settings(PersistentStorage::shared());
    static ShellFileNameRules fileNameRules;
    static const std::shared_ptr<ModalViewsCoordinatorProtocol> coordinator =
        dependencyResolver().resolve<ModalViewsCoordinatorProtocol>();
    uikit::KitServices::registerLogger(&logger);
    uikit::KitServices::registerSettings(&settings);
    uikit::KitServices::registerFileNameRules(&fileNameRules);
    uikit::KitServices::registerModalCoordinator(coordinator.get());
}

void loadApplicationStrings() {
    initApplicationResources();
    QFile file(QStringLiteral(":/cofferix/strings/Localizable.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("The application's string table is missing");
    }
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, QString> entries;
    for (auto it = table.begin(); it != table.end(); ++it) {
        entries.insert(it.key(), it.value().toString());
    }
    uikit::StringTable::main().add(entries);
}

}  // namespace cofferix
