/*
 * Builds the main view model and the sign-in around it, then brings the program up in a fixed
 * order: environment, housekeeping, file-system read callback, usage events, and last the view
 * model's services. Integrations, main window, QA shortcut and tray are set up in the callback
 * given to those services. Sign-in, window and tray all work on the one view model owned here, and
 * most of their collaborators come from the dependency resolver.
 */
#include "shell/ApplicationLaunch.h"

#include "VexoLogger/Bundle.h"
#include "VexoLogger/Logger.h"
#include "analytics/AnalyticsHit.h"
#include "analytics/Tracker.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "common/device/BundleInformation.h"
#include "foundation/AppDependencies.h"
#include "identity/keychain/KeychainService.h"
#include "include/lockerfs.h"
#include "net/ReachabilityHandler.h"
#include "shell/DialogPresenter.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/MainWindowCoordinator.h"
#include "shell/NothingStoredAccountState.h"
#include "shell/SignInSession.h"
#include "shell/Termination.h"
#include "shell/housekeeping/LaunchHousekeeping.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "shell/inactivity/OSSystemServiceProtocol.h"
#include "shell/inactivity/SessionEvents.h"
#include "shell/inactivity/SignedIn.h"
#include "shell/integrations/AppConfiguration.h"
#include "shell/integrations/Integration.h"
#include "shell/integrations/LogoutServicePort.h"
#include "shell/integrations/QASettingsMenuCoordinator.h"
#include "shell/tray/TrayBarApp.h"
#include "signin/LoginService.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

// The sign-in session takes a reference to the main view model. Members are initialised in the
// order the header declares them, so m_mainViewModel has to stay declared before m_signIn there.
ApplicationLaunch::ApplicationLaunch()
    : m_mainViewModel(std::make_unique<MainViewModel>(MainViewModelCollaborators{
          .accountState = std::make_shared<NothingStoredAccountState>(),
          .inactivityService = dependencyResolver().resolve<InactivityServiceProtocol>(),
          .osSystemService = dependencyResolver().resolve<OSSystemServiceProtocol>(),
          .logoutService = dependencyResolver().resolve<LogoutServicePort>()})),
      m_signIn(std::make_unique<SignInSession>(
          *m_mainViewModel, dependencyResolver().resolve<LoginService>(),
          dependencyResolver().resolve<LogoutServicePort>(),
          dependencyResolver().resolve<UserAPIStateListenerServiceProtocol>())) {
    // Done in the body because m_screens is declared first and so exists before the sign-in
    // session whose login view model it is given.
    m_screens.setSignIn(
        &m_signIn->loginViewModel(),
        {dependencyResolver().resolve<DialogPresenter>(), &Tracker::trackEvent, {}});
}

// Defaulted here and not in the header, which only forward-declares the types held by unique_ptr;
// deleting them needs the complete types included above.
ApplicationLaunch::~ApplicationLaunch() = default;

void ApplicationLaunch::start() {
    // The environment is fixed before anything can change the stored choice.
    AppConfiguration::environment();
    // Before this run mounts anything.
    LaunchHousekeeping housekeeping({dependencyResolver().resolve<LockerMountRoots>(),
                                     PersistentStorage::shared(), KeychainStringStore::shared(),
                                     vexo::appLogger()});
    housekeeping.unmountStuckLockers();
    housekeeping.removeTokensOfUnknownUser();
    // Registered ahead of startServices(), so the file system already has its callback when the
    // services come up.
    registerReadOperationCallback(&MainViewModel::readOperationCallback);
    startTracker();
    // The reported bool is ignored: the window opens for true and for false alike. The callback
    // captures this, so the launch object must outlive it.
    m_mainViewModel->startServices([this](bool) {
        startIntegrations();
        MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel);
        // Made once, so a repeated report does not install a second shortcut.
        if (!m_qaSettings) {
            m_qaSettings = std::make_unique<QASettingsMenuCoordinator>(
                dependencyResolver().resolve<MainWindowAccessProviderProtocol>());
            m_qaSettings->installShortcut();
        }
        setUpTray();
    });
    dependencyResolver().resolve<SessionEvents>()->startListening();
    // The view model may hold no inactivity service; then no autolock timer is started.
    if (InactivityServiceProtocol* inactivity = m_mainViewModel->inactivityService()) {
        inactivity->startAutolockTimer();
    }
}

// Builds the tray on the first call only, but calls its setUp() every time. The lambdas given to
// the tray look things up when they run, so they see the windows and the key as they are at that
// moment.
void ApplicationLaunch::setUpTray() {
    if (!m_tray) {
        auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
        m_tray = std::make_unique<TrayBarApp>(
            *m_mainViewModel,
            TrayBarAppEnvironment{
                [] { requestTermination(TerminationOrigin::trayPopover); },
                [this, windows] {
                    // An open main window is reused; a new one is made only when there is none,
                    // for example after the user closed it.
                    MainWindow* window = windows->firstMainWindow();
                    if (!window) {
                        window = MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel);
                    }
                    if (window) {
                        // All three calls are needed: showNormal() brings back a minimised window,
                        // raise() puts it above the others and activateWindow() asks for the
                        // keyboard focus.
                        window->showNormal();
                        window->raise();
                        window->activateWindow();
                    }
                },
                [windows] { return windows->firstMainWindow() != nullptr; }, &Tracker::trackEvent,
                [] { return shortVersionString(*vexo::Bundle::main()).value_or(QString()); },
                storedSignIn(KeychainStringStore::shared(), PersistentStorage::shared()),
                [keychain = dependencyResolver().resolve<KeychainServiceProtocol>()] {
                    // The tray learns only whether a secret key is held, not the key itself.
                    return keychain->secretKey().has_value();
                },
                // The account state is not stored at launch yet: no sign-out or lock to follow.
                nullptr, dependencyResolver().resolve<DialogPresenter>()});
    }
    m_tray->setUp();
}

void ApplicationLaunch::startTracker() {
    auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
    // The window size is asked for through a lambda because the tracker is configured before this
    // launch opens its main window.
    Tracker::configure(Tracker::applicationCollaborators(
        AnalyticsSender::application([windows] { return firstMainWindowSize(*windows); })));
    // What waited while the network was down goes out when it returns.
    Tracker::reachabilityHandler().onConnectionOn = &Tracker::sendQueuedEvents;
}

}  // namespace cofferix
