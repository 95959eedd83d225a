#include "shell/ApplicationLaunch.h"

#include <QCoreApplication>
#include <QDir>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/Logger.h"
#include "analytics/AnalyticsHit.h"
#include "analytics/Tracker.h"
#include "common/device/BundleInformation.h"
#include "flags/FeatureRepositoryProtocol.h"
#include "foundation/AppDependencies.h"
#include "identity/keychain/KeychainService.h"
#include "lockers/runtime/LockerFSProxy.h"
#include "lockers/runtime/MountRoot.h"
#include "net/ReachabilityHandler.h"
#include "shell/DialogPresenter.h"
#include "rx/Scheduler.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/LockersPort.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/MainWindowCoordinator.h"
#include "shell/NothingStoredAccountState.h"
#include "shell/Termination.h"
#include "shell/housekeeping/LaunchHousekeeping.h"
#include "shell/menus/Menu.h"
#include "shell/opening/FileOpeningServiceProtocol.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "shell/inactivity/OSSystemServiceProtocol.h"
#include "shell/inactivity/SessionEvents.h"
#include "shell/inactivity/SignedIn.h"
#include "shell/integrations/AppConfiguration.h"
#include "shell/integrations/Integration.h"
#include "shell/integrations/LogoutServicePort.h"
#include "shell/integrations/QASettingsMenuCoordinator.h"
#include "shell/tray/TrayBarApp.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

ApplicationLaunch::ApplicationLaunch()
    : m_mainViewModel(std::make_unique<MainViewModel>(MainViewModelCollaborators{
          .accountState = std::make_shared<NothingStoredAccountState>(),
          .inactivityService = dependencyResolver().resolve<InactivityServiceProtocol>(),
          .osSystemService = dependencyResolver().resolve<OSSystemServiceProtocol>(),
          .logoutService = dependencyResolver().resolve<LogoutServicePort>()})) {}

ApplicationLaunch::~ApplicationLaunch() = default;

void ApplicationLaunch::start() {
    // The environment is fixed before anything can change the stored choice.
    AppConfiguration::environment();
    // Before this run mounts anything.
    LaunchHousekeeping housekeeping({dependencyResolver().resolve<LockerMountRoots>(),
                                     PersistentStorage::shared(), KeychainStringStore::shared(),
                                     vexo::appLogger()});
    housekeeping.unmountStuckLockers();
    if (auto root = std::dynamic_pointer_cast<const MountRoot>(
            dependencyResolver().resolve<LockerMountRoots>())) {
        root->prepare();
    }
    housekeeping.removeTokensOfUnknownUser();
    registerReadOperationHandler(&MainViewModel::readOperationCallback);
    startTracker();
    // Every main window takes its menu bar from it.
    m_menu = Menu::makeApplicationMenu([this] {
        const LockersPort* lockers = m_mainViewModel->lockers();
        return lockers && !lockers->userLockers().isEmpty();
    });
    Menu::setMainMenu(m_menu.get());
    // The updater among the integrations asks the flags: they start once the services have and
    // the feature document has arrived or failed (the repository logs a failure and keeps its
    // answers). The main window does not wait.
    auto waiting = std::make_shared<int>(2);
    auto integrations = [waiting] {
        if (--*waiting == 0) {
            startIntegrations();
        }
    };
    dependencyResolver()
        .resolve<FeatureRepositoryProtocol>()
        ->fetchFeatures()
        .observeOn(rx::MainScheduler())
        .subscribe(
            {}, [integrations](rx::Error) { integrations(); }, integrations);
    m_mainViewModel->startServices([this, integrations](bool) {
        integrations();
        MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel);
        if (!m_qaSettings) {
            m_qaSettings = std::make_unique<QASettingsMenuCoordinator>(
                dependencyResolver().resolve<MainWindowAccessProviderProtocol>());
            m_qaSettings->installShortcut();
            openCommandLineRequest();
        }
        setUpTray();
    });
    dependencyResolver().resolve<SessionEvents>()->startListening();
    if (InactivityServiceProtocol* inactivity = m_mainViewModel->inactivityService()) {
        inactivity->startAutolockTimer();
    }
}

void ApplicationLaunch::openCommandLineRequest() {
    const QStringList urls =
        openRequestFromArguments(QCoreApplication::arguments().mid(1), QDir::currentPath());
    if (urls.isEmpty()) {
        return;
    }
    dependencyResolver().resolve<FileOpeningServiceProtocol>()->handleOpen(
        urls, [](const FileOpeningResult&) {
            vexo::appLogger().debug("An answer for the sign-in screen, which is not shown");
        });
}

void ApplicationLaunch::setUpTray() {
    if (!m_tray) {
        auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
        m_tray = std::make_unique<TrayBarApp>(
            *m_mainViewModel,
            TrayBarAppEnvironment{
                [] { requestTermination(TerminationOrigin::trayPopover); },
                [this, windows] {
                    MainWindow* window = windows->firstMainWindow();
                    if (!window) {
                        window = MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel);
                    }
                    if (window) {
                        window->showNormal();
                        window->raise();
                        window->activateWindow();
                    }
                },
                [windows] { return windows->firstMainWindow() != nullptr; }, &Tracker::trackEvent,
                [] { return shortVersionString(*vexo::Bundle::main()).value_or(QString()); },
                storedSignIn(KeychainStringStore::shared(), PersistentStorage::shared()),
                [keychain = dependencyResolver().resolve<KeychainServiceProtocol>()] {
                    return keychain->secretKey().has_value();
                },
                // The account state is not stored at launch yet: no sign-out or lock to follow.
                nullptr, dependencyResolver().resolve<DialogPresenter>()});
    }
    m_tray->setUp();
}

void ApplicationLaunch::startTracker() {
    auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
    Tracker::configure(Tracker::applicationCollaborators(
        AnalyticsSender::application([windows] { return firstMainWindowSize(*windows); })));
    // What waited while the network was down goes out when it returns.
    Tracker::reachabilityHandler().onConnectionOn = &Tracker::sendQueuedEvents;
}

}  // namespace cofferix
