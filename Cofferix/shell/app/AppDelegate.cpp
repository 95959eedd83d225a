/*
 * Puts the application together and steers it from launch to quit. The constructor installs the
 * termination handler and the file opening; start defers the launch to the main loop, where the
 * view model, the sign-in session, the sidebar, the tray and the menu are built in that order. The
 * main window opens once the services have started, and the integrations also wait for the feature
 * fetch to end. Open requests get their handler at the end of the launch. The window or tray mode
 * kept here decides how a second start is answered and is part of what the termination controller
 * is told.
 */
#include "shell/app/AppDelegate.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>

#include "CofferixFinderExtension/UserActions.h"
#include "VexoLogger/Bundle.h"
#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "analytics/AnalyticsHit.h"
#include "analytics/Tracker.h"
#include "api/AppConfiguration.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "browser/actions/ViewSwitchHandler.h"
#include "cloudsync/state/LockerSyncStateHandler.h"
#include "common/device/BundleInformation.h"
#include "core/CoreClientServices.h"
#include "flags/FeatureRepositoryProtocol.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "identity/creation/ApplicationCreateIdentity.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "identity/keychain/KeychainService.h"
#include "identity/resets/ApplicationResets.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "identity/unlock/Unlockable.h"
#include "identity/unlock/ValidatorKeyUnlock.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/runtime/LockerFSProxy.h"
#include "lockers/runtime/MountRoot.h"
#include "lockers/screens/LockerFolderOpener.h"
#include "lockers/screens/LockerListPane.h"
#include "mounter/Mounter.h"
#include "net/ReachabilityHandler.h"
#include "remoteconfig/RemoteConfigClient.h"
#include "rx/Scheduler.h"
#include "shell/DialogPresenter.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/LockServiceProtocol.h"
#include "shell/LockersPort.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/MainWindowCoordinator.h"
#include "shell/SignInSession.h"
#include "shell/UserAccountState.h"
#include "shell/app/LockerChangesRegistration.h"
#include "shell/app/LockerListRegistration.h"
#include "shell/app/TerminationController.h"
#include "shell/housekeeping/LaunchHousekeeping.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "shell/inactivity/OSSystemServiceProtocol.h"
#include "shell/inactivity/SessionEvents.h"
#include "shell/inactivity/SignedIn.h"
#include "shell/integrations/ApplicationFolders.h"
#include "shell/integrations/CrashReporter.h"
#include "shell/integrations/Integration.h"
#include "shell/integrations/LogoutServicePort.h"
#include "shell/integrations/QASettingsMenuCoordinator.h"
#include "shell/menus/Menu.h"
#include "shell/opening/FileOpeningServiceProtocol.h"
#include "shell/tray/TrayBarApp.h"
#include "shell/updates/VexoUpdaterType.h"
#include "signin/LoginService.h"
#include "signin/LoginViewModel.h"
#include "signin/NotificationCenterConnectionPort.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"
#include "uikit/strings/Localization.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace cofferix {

namespace {

// storedSignIn returns a check, and the second pair of parentheses runs it at once, so the answer
// holds for the moment of the call.
bool signedIn() {
    return storedSignIn(KeychainStringStore::shared(), PersistentStorage::shared())();
}

// Narrows a locker's sync state to the four the tray can show. Read-only mode counts as failed,
// and a state not listed here reads as up to date.
TraySyncState traySyncState(const SyncState& state) {
    using State = SyncState::Case;
    switch (state.kind()) {
        case State::offline:
            return TraySyncState::offline();
        case State::syncing:
            return TraySyncState::syncing();
        case State::failed:
        case State::readOnlyMode:
            return TraySyncState::failed(true);
        default:
            return TraySyncState::upToDate();
    }
}

std::function<TraySyncState()> trayCloudLockersState(
    const std::shared_ptr<UserLockersHandler>& lockers) {
    // Without a list the caller gets an empty function, which tests as false, not one that returns
    // a state.
    if (!lockers) {
        return {};
    }
    // The weak pointer keeps the tray from prolonging the list's life; once the list is gone the
    // state reads as up to date.
    return [weak = std::weak_ptr<UserLockersHandler>(lockers)] {
        const auto list = weak.lock();
        return list ? traySyncState(list->cloudLockersSyncState()) : TraySyncState::upToDate();
    };
}

// Each listener hears of every sync state change of a listed locker.
std::function<void(std::function<void()>)> traySyncStateListeners(
    const std::shared_ptr<UserLockersHandler>& lockers) {
    if (!lockers) {
        return {};
    }
    return [weak = std::weak_ptr<UserLockersHandler>(lockers)](std::function<void()> listener) {
        if (const auto list = weak.lock()) {
            // The list is both sender and context, so the connection ends with it. The connection
            // handle is not kept, so a listener cannot be taken off earlier.
            QObject::connect(list.get(), &UserLockersHandler::lockerSyncStateChanged, list.get(),
                             [listener = std::move(listener)](Locker*, int) { listener(); });
        }
    };
}

// Drops the response, so that the feature fetch fits a collaborator for which only its end or
// failure matters.
rx::Unit toUnit(const VexoCDNResponse&) {
    return {};
}

TrayUnlockOperation trayUnlock(const std::shared_ptr<Unlockable>& unlock) {
    if (!unlock) {
        return {};
    }
    // Holds the service by a strong reference, unlike the two sync functions above, and marks each
    // attempt as coming from the tray.
    return [unlock](const CXSecretBytes& password) {
        return unlock->unlock(password, ActionSelectedFrom::systemTray);
    };
}

// The user's "Convert to locker" in Nautilus, which no package can install, for the helper
// installed beside the program.
void writeFileManagerActions() {
    const QString helper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/cofferix-convert");
    // If the helper is absent or may not be executed, no script is written, since its menu entry
    // would have nothing to start.
    if (!QFileInfo(helper).isExecutable()) {
        return;
    }
    const cofferixfinder::ScriptInstall install = cofferixfinder::installNautilusScript(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), helper);
    // A failure is logged and the launch goes on; the other outcomes pass without a message.
    if (install.outcome == cofferixfinder::ScriptOutcome::failed) {
        vexo::appLogger().error("The file manager's Convert to locker could not be written: " +
                                install.error.toStdString());
    }
}

}  // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent),
      m_lockers(dependencyResolver().resolve<LockersPort>()),
      m_loginItem(LoginItem::forThisSession(PersistentStorage::shared(), vexo::appLogger())) {
    // The collaborators are filled by position, so their order must follow the struct. The
    // controller asks for its inputs through a callback, which lets it see the state at the time
    // of a quit request and not that of the construction.
    m_termination = std::make_unique<TerminationController>(TerminationController::Collaborators{
        [this] { return terminationInputs(); }, [this] { moveIntoTray(); },
        [this](std::function<void(bool)> answer) { confirmQuit(std::move(answer)); },
        // The unlocked secret key leaves the key store before the process ends; then the main
        // window prepares.
        [validator = dependencyResolver().resolve<PrivateKeyValidatorServiceProtocol>(),
         windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>()] {
            // Both services were resolved when the constructor ran and are held by this closure.
            // The window is looked up only now, as there may be none at quit time.
            if (validator) {
                validator->removeCachedPrivateData();
            }
            if (MainWindow* window = windows->firstMainWindow()) {
                window->prepareForTermination();
            }
        },
        m_lockers, dependencyResolver().resolve<SessionEvents>(), &vexo::appLogger()});
    // From here on quit requests reach the controller; before this they ended the main loop. The
    // closure holds a bare pointer to this object, so the destructor has to uninstall it.
    setTerminationHandler(
        [this](TerminationOrigin origin) { m_termination->requestTermination(origin); });
    m_fileOpening = [this, service = dependencyResolver().resolve<FileOpeningServiceProtocol>()](
                        const QList<QUrl>& urls) {
        QStringList texts;
        for (const QUrl& url : urls) {
            // Full encoding keeps the percent escapes, so the text can be parsed back into the
            // same URL.
            texts.append(url.toString(QUrl::FullyEncoded));
        }
        service->handleOpen(texts, [this](const FileOpeningResult& result) {
            // The sign-in session is created during the launch, and the result may come later than
            // the call, so the pointer is tested when the answer arrives.
            if (m_signIn) {
                answerSignIn(m_signIn->loginViewModel(), result);
            }
        });
    };
}

// Takes back the registrations that hold a bare pointer to this object: the identity set-up, the
// subscription status and the termination handler. They belong to longer-lived owners and would
// otherwise call into a destroyed delegate.
AppDelegate::~AppDelegate() {
    applicationCreateIdentityViewModel().delegates().remove(this);
    if (const auto subscriptions =
            dependencyResolver().resolve<SubscriptionStatusServiceProtocol>()) {
        subscriptions->delegates().remove(this);
    }
    setTerminationHandler(nullptr);
}

void AppDelegate::answerSignIn(LoginViewModel& signIn, const FileOpeningResult& result) {
    // The error case returns here, because std::get below throws if the result does not hold a
    // flow.
    if (const auto* error = std::get_if<FileOpeningServiceError>(&result)) {
        // The flag is true for authorizationFailed alone; other errors arrive as false. The text
        // is left empty in both cases.
        signIn.handleOpenedURLFailure(
            {*error == FileOpeningServiceError::authorizationFailed, QString()});
        return;
    }
    const auto& flow = std::get<FileOpeningServiceFlow>(result);
    switch (flow.kind) {
        case FileOpeningServiceFlow::Kind::startLogin:
            // Translates between two enums of the same meaning: signup stays signup, and any other
            // action type becomes login.
            signIn.handleSignInCallback({flow.login.token,
                                         flow.login.actionType == LoginActionType::signup
                                             ? LoginService::ActionType::signup
                                             : LoginService::ActionType::login,
                                         flow.login.state});
            return;
        case FileOpeningServiceFlow::Kind::startDropboxTokenFlow:
            signIn.handleDropboxCallback(QUrl(flow.url));
            return;
        case FileOpeningServiceFlow::Kind::showAcknowledgements:
            signIn.handleAcknowledgements();
            return;
    }
}

// On this object's thread the call runs at once. From another thread it is queued, and dropped if
// this object is destroyed first; the plan is captured by value so that it outlives the caller.
void AppDelegate::subscriptionStatusChanged(UserPlan plan) {
    // The flags take a new plan on the GUI thread.
    QMetaObject::invokeMethod(this, [plan] {
        dependencyResolver().resolve<FeatureRepositoryProtocol>()->setUserPlan(plan);
    });
}

void AppDelegate::identityCreated(const CXSecretBytes& secretKey) {
    if (m_mainViewModel) {
        m_mainViewModel->identityCreated(secretKey);
    }
}

void AppDelegate::start() {
    // Before the main loop the signals are blocked; what arrives now is read once it runs.
    m_termination->start();
    // A zero timer fires once the main loop runs. The launch needs that loop:
    // QCoreApplication::quit has no effect before it, and queued calls would not be delivered.
    QTimer::singleShot(0, this, &AppDelegate::didFinishLaunching);
}

// Does nothing without a port, for a signed-out user, or while a connection is up or on its way,
// so a repeated call does not fetch twice.
void startNotificationConnection(NotificationCenterConnectionPort* port, bool signedIn) {
    if (port && signedIn && !port->isConnectedOrConnecting()) {
        port->fetchConfig();
    }
}

// The order of the steps matters. The view model comes before the session, the sidebar and the
// tray, which all refer to it. Leftover mounts are cleaned up before the services start, and the
// tracker is configured before the first event is sent. m_launched is set near the end, when
// everything that activate uses exists.
void AppDelegate::didFinishLaunching() {
    // The environment is fixed before anything can change the stored choice.
    AppConfiguration::environment();
    // One dark look, whatever the desktop's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Set after the style, because a change of style can reset the palette.
    QApplication::setPalette(uikit::WindowWithoutToolbar::darkPalette());

    auto& resolver = dependencyResolver();
    // These three are captured by value in the closures below, which therefore hold their own
    // references to the services.
    const auto userState = resolver.resolve<UserState>();
    const auto features = resolver.resolve<FeatureRepositoryProtocol>();
    const auto account = resolver.resolve<CXCoreAccountService>();
    // The designated initializers have to stay in the struct's declaration order, and a field left
    // out takes its default. The closures do no work yet; the refresh, the fetch and the core
    // session begin when the view model calls them.
    m_mainViewModel = std::make_unique<MainViewModel>(MainViewModelCollaborators{
        .accountState = std::make_shared<UserAccountState>(UserAccountState::Collaborators{
            userState, features, resolver.resolve<FolderItemsStorageProtocol>(),
            PersistentStorage::shared(), &KeychainStringStore::shared(),
            storedSignIn(KeychainStringStore::shared(), PersistentStorage::shared())}),
        .inactivityService = resolver.resolve<InactivityServiceProtocol>(),
        .lockers = m_lockers,
        .appLock = resolver.resolve<LockServiceProtocol>(),
        .keyUnlock = std::make_shared<ValidatorKeyUnlock>(
            resolver.resolve<PrivateKeyValidatorServiceProtocol>()),
        .osSystemService = resolver.resolve<OSSystemServiceProtocol>(),
        .logoutService = resolver.resolve<LogoutServicePort>(),
        .masterPassword = std::make_shared<MasterPasswordViewModel>(resolver.resolve<Unlockable>()),
        .resetMasterPassword = makeApplicationResetMasterPasswordViewModel(),
        .resetRecoveryKey = makeApplicationResetRecoveryKeyViewModel(),
        .startUserRefresh =
            [userState](std::function<void()> ready) { userState->start(std::move(ready)); },
        .fetchFeatures = [features] { return features->fetchFeatures().map(toUnit); },
        .createCoreSession = [account] { return account->createAccountSession(); }});
    // Registered before prepareUserInterface starts the services, so no callback from them is
    // missed.
    m_mainViewModel->delegates().add(this);
    // The session keeps a reference to the main view model, which must exist first and live at
    // least as long.
    m_signIn = std::make_unique<SignInSession>(
        *m_mainViewModel, resolver.resolve<LoginService>(), resolver.resolve<LogoutServicePort>(),
        resolver.resolve<UserAPIStateListenerServiceProtocol>());
    // Without a locker list no sidebar is set at all.
    if (const auto lockers = resolver.resolve<UserLockersHandler>()) {
        // Shared, because the sidebar factory below can be called for more than one window and its
        // panes then use the same opener.
        auto opener = std::make_shared<LockerFolderOpener>(
            QDBusConnection::sessionBus(), resolver.resolve<LockerMountRoots>(),
            [dialogs = resolver.resolve<DialogPresenter>()](const QString& message) {
                if (dialogs) {
                    dialogs->showAlert(
                        {message, std::nullopt, uikit::localizedString(QStringLiteral("close")),
                         std::nullopt},
                        [](DialogPresenter::AlertButton) {});
                }
            },
            vexo::appLogger());
        const auto createLocker = createLockerPanelOpener(resolver);
        const auto renameLocker = lockerRenameOpener(resolver);
        const auto deleteLocker = lockerDeletionOpener(resolver);
        // Stores a factory, not a widget: a pane is built when a window asks for one. The actions
        // read m_mainViewModel when they are triggered, so it must outlive the panes.
        m_screens.setLeftSidebar([this, lockers, opener, createLocker, renameLocker, deleteLocker] {
            return new LockerListPane(
                lockers,
                {[this] { m_mainViewModel->lockApplication(); },
                 [opener](const QString& mountPoint, const QString& lockerName) {
                     opener->showFolder(mountPoint, lockerName);
                 },
                 [createLocker] { createLocker(LockerCreationSource::createFromLeftSidebar); },
                 renameLocker, deleteLocker});
        });
    }
    // The screens get a plain pointer to a view model that m_signIn owns, so the session has to be
    // created before this and stay alive while they use it.
    m_screens.setSignIn(&m_signIn->loginViewModel(),
                        {resolver.resolve<DialogPresenter>(), &Tracker::trackEvent, {}});
    applicationCreateIdentityViewModel().delegates().add(this);
    if (const auto subscriptions = resolver.resolve<SubscriptionStatusServiceProtocol>()) {
        subscriptions->delegates().add(this);
        // A delegate hears of later changes only, so the current plan is handed over once by hand.
        resolver.resolve<FeatureRepositoryProtocol>()->setUserPlan(subscriptions->userPlan());
    }

    auto windows = resolver.resolve<MainWindowAccessProviderProtocol>();
    const auto lockerList = resolver.resolve<UserLockersHandler>();
    // The environment is filled by position, so its order must follow the struct. The callbacks
    // look up the main window on each call and do not hold it, as it can be absent or opened anew.
    // Without a locker list both sync functions are empty.
    m_tray = std::make_unique<TrayBarApp>(
        *m_mainViewModel,
        TrayBarAppEnvironment{
            [] { requestTermination(TerminationOrigin::trayPopover); },
            [this] { showMainWindow(); },
            [windows] { return windows->firstMainWindow() != nullptr; }, &Tracker::trackEvent,
            [] { return shortVersionString(*vexo::Bundle::main()).value_or(QString()); },
            storedSignIn(KeychainStringStore::shared(), PersistentStorage::shared()),
            [keychain = resolver.resolve<KeychainServiceProtocol>()] {
                // Only the fact that a secret key exists leaves this closure, not the key.
                return keychain->secretKey().has_value();
            },
            UserState::shared(), resolver.resolve<DialogPresenter>(),
            &CrashReportNotifier::leaveClickBreadcrumb, trayCloudLockersState(lockerList),
            traySyncStateListeners(lockerList), trayUnlock(resolver.resolve<Unlockable>()),
            resolver.resolve<PrivateKeyValidatorServiceProtocol>(),
            [] {
                // Read on each call, so the id follows a sign-out or a change of user; without a
                // stored user there is none.
                const std::optional<User> user = currentUser(*PersistentStorage::shared());
                return user ? std::optional(QString::number(user->id)) : std::nullopt;
            },
            lockerList,
            [windows] {
                if (MainWindow* window = windows->firstMainWindow()) {
                    window->removeUnlockScreen();
                }
            }});

    // Before this run mounts anything.
    LaunchHousekeeping housekeeping({resolver.resolve<LockerMountRoots>(),
                                     PersistentStorage::shared(), KeychainStringStore::shared(),
                                     vexo::appLogger()});
    housekeeping.unmountStuckLockers();
    // The resolver hands out the interface, and prepare belongs to the concrete class, hence the
    // cast. Another implementation, or none, is skipped.
    if (auto root =
            std::dynamic_pointer_cast<const MountRoot>(resolver.resolve<LockerMountRoots>())) {
        root->prepare();
    }
    // Comes before signedIn is read below, since a token removed here can change that answer.
    housekeeping.removeTokensOfUnknownUser();
    // Every main window takes its menu bar from it.
    m_menu = Menu::makeApplicationMenu(
        [this] { return m_lockers && !m_lockers->userLockers().isEmpty(); }, &signedIn);
    // The menu is passed on as a plain pointer; m_menu owns it and must stay alive while it is the
    // main menu.
    Menu::setMainMenu(m_menu.get());
    // The browser lies below the menus: its view switch rebuilds them through this hook.
    ViewSwitchHandler::setMenusRebuild([] {
        // Captures nothing and asks for the current menu each time, so a rebuild without a main
        // menu does nothing.
        if (Menu* menu = Menu::mainMenu()) {
            menu->rebuildViewAndGoMenus();
        }
    });
    // The updater among the integrations asks the flags: they start once the services have and
    // the feature document has arrived or failed (the repository logs a failure and keeps its
    // answers). The main window does not wait.
    resolver.resolve<FeatureRepositoryProtocol>()
        ->fetchFeatures()
        .observeOn(rx::MainScheduler())
        .subscribe(
            {}, [this](rx::Error) { integrationInputReady(m_featuresAnswered); },
            [this] { integrationInputReady(m_featuresAnswered); });
    // The feature fetch above and the start of the services in here can finish in either order;
    // integrationInputReady brings the two together.
    prepareUserInterface();
    startTracker();
    // Read once, so that the log line and the notification connection below agree.
    const bool loggedIn = signedIn();
    vexo::appLogger().info(std::string("Started app with user ") +
                           (loggedIn ? "logged in" : "logged out"));
    m_loginItem.apply();
    writeFileManagerActions();
    killLauncherIfRunning(QDBusConnection::sessionBus());
    resolver.resolve<SessionEvents>()->startListening();
    // The service is optional. The timer starts whether or not a user is signed in.
    if (InactivityServiceProtocol* inactivity = m_mainViewModel->inactivityService()) {
        inactivity->startAutolockTimer();
    }
    startNotificationConnection(resolver.resolve<NotificationCenterConnectionPort>().get(),
                                loggedIn);
    Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, QString(), 0,
                         std::nullopt, QStringLiteral("app"), std::nullopt});
    uikit::CapsLockObserver::shared().startMonitoring();

    // From here on a second start is answered. The open handler is installed last, because
    // handleOpen goes through prepareUserInterface, which uses the main view model and the tray
    // without a null check.
    m_launched = true;
    m_openRequests.setHandler([this](const QList<QUrl>& urls) { handleOpen(urls); });
}

// Runs at launch and again for each open request, so it must bear repetition. A window that
// exists, or one being opened, prevents another start of the services; the tray set-up and the
// first-run defaults are applied on each call.
void AppDelegate::prepareUserInterface() {
    auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
    if (!windows->firstMainWindow() && !m_openingWindow) {
        m_openingWindow = true;
        registerReadOperationHandler(&MainViewModel::readOperationCallback);
        // The flag passed to the callback is ignored: the window opens whatever it says.
        m_mainViewModel->startServices([this](bool) {
            // Cleared first, so that a later call can start over if the window has been closed
            // since.
            m_openingWindow = false;
            integrationInputReady(m_servicesStarted);
            openMainWindow();
            // This callback can run again for a later window, but the coordinator and its shortcut
            // are made once.
            if (!m_qaSettings) {
                m_qaSettings = std::make_unique<QASettingsMenuCoordinator>(
                    dependencyResolver().resolve<MainWindowAccessProviderProtocol>());
                m_qaSettings->installShortcut();
            }
        });
    }
    m_tray->setUp();
    applyFirstRunDefaults(*PersistentStorage::shared());
}

// The argument is a reference to one of the two flags tested below, and either may be set first.
// If the services start first, m_servicesStarted is true and m_featuresAnswered still false, so
// nothing happens; the feature answer then starts the integrations. m_integrationsStarted is set
// before the start, so a repeated or nested call cannot run them twice.
void AppDelegate::integrationInputReady(bool& input) {
    // Once the services have started and the feature document has answered, and only once.
    input = true;
    if (m_servicesStarted && m_featuresAnswered && !m_integrationsStarted) {
        m_integrationsStarted = true;
        startIntegrations();
    }
}

void AppDelegate::applyFirstRunDefaults(PersistentStorage& settings) {
    // A missing onboarding value marks a first run. Nothing here stores that value, so until it is
    // stored elsewhere a repeated call writes the same true again.
    if (!settings.hasStoredValue(StoredKey::showOnboarding)) {
        settings.set(defaultsKeys::avoidRemindingAboutCloud, true);
    }
}

void AppDelegate::open(QList<QUrl> urls) {
    // Does not call handleOpen directly, since a request can come before the launch has built what
    // that method uses.
    m_openRequests.push(std::move(urls));
}

void AppDelegate::handleOpen(const QList<QUrl>& urls) {
    prepareUserInterface();
    // An open request can come before the launch integrations have run.
    RemoteConfigClient& remoteConfig = RemoteConfigClient::shared();
    // Open requests repeat, and the test keeps a configuration that is already in place.
    if (!remoteConfig.isConfigured()) {
        const DeploymentConfig& config = DeploymentConfig::current();
        remoteConfig.configure(
            {config.remoteConfigBaseURL, config.caBundle, applicationCacheFolder()});
    }
    // Scheme and host only: a sign-in callback carries its code in the query.
    for (const QUrl& url : urls) {
        vexo::appLogger().debug("Open request for " +
                                url.toString(QUrl::RemovePath | QUrl::RemoveQuery |
                                             QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                                             QUrl::RemovePort)
                                    .toStdString());
    }
    if (m_fileOpening) {
        m_fileOpening(urls);
    }
}

void AppDelegate::activate() {
    // A second start during the launch is ignored: the tray does not exist yet, and the launch
    // opens the window itself.
    if (!m_launched) {
        return;
    }
    vexo::appLogger().info("Activated by a second start");
    // In tray mode the tray's helper brings the application back, and the return keeps
    // showMainWindow from running as well. The opening is counted here as it is at launch, while a
    // start in window mode just raises the window.
    if (m_mode == AppMode::Tray) {
        Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, QString(), 0,
                             std::nullopt, QStringLiteral("app"), std::nullopt});
        m_tray->helper().showMainApp(false);
        return;
    }
    showMainWindow();
}

void AppDelegate::openMainWindow() {
    if (m_mainViewModel) {
        // The coordinator is a temporary; what has to last between windows, such as the sign-in
        // and sidebar set at launch, is kept in m_screens.
        MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel);
    }
}

void AppDelegate::showMainWindow() {
    // Recorded before the window is looked up, so quit requests see window mode even if no window
    // can be opened.
    setMode(AppMode::Window);
    auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
    MainWindow* window = windows->firstMainWindow();
    if (!window && m_mainViewModel) {
        window = MainWindowCoordinator(m_screens).openMainWindow(*m_mainViewModel);
    }
    if (window) {
        // showNormal undoes both ways in which setMode puts a window away, hidden or minimized.
        // The other two calls bring it to the front and ask for the focus, which the desktop may
        // refuse.
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

// Window mode is only recorded here, and showing the window is left to showMainWindow. Tray mode
// also puts the main windows away.
void AppDelegate::setMode(AppMode mode) {
    m_mode = mode;
    if (mode != AppMode::Tray) {
        return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The cast passes over dialogs, menus and other top-level widgets.
        if (auto* window = qobject_cast<MainWindow*>(widget)) {
            // Without a tray the window stays in the task bar: the user's way back.
            if (m_tray && m_tray->hasIcon()) {
                window->hide();
            } else {
                window->showMinimized();
            }
        }
    }
}

// Used by the termination controller when the application should stay in the tray. The presented
// locker is cleared and the windows are put away before the unlock screen is requested, so the
// locker's content is already out of view when the screens change.
void AppDelegate::moveIntoTray() {
    if (m_lockers) {
        m_lockers->clearPresentedLocker();
    }
    setMode(AppMode::Tray);
    // The icon is applied again, in place of a new status item.
    m_tray->setUp();
    // Goes to the delegates of the main view model, so a window brought back later asks for the
    // master password first.
    m_mainViewModel->delegates().invoke([](MainViewModelDelegate& delegate) {
        delegate.presentUnlockScreen({UnlockScreenChoice::Kind::masterPassword, nullptr});
    });
    // The time until the autolock counts from the move into the tray.
    m_mainViewModel->restartAutolockTimer();
}

void AppDelegate::setLaunchAtLogin(bool enabled) {
    m_loginItem.setLaunchAtLogin(enabled);
}

// Takes a new snapshot on each call. The locker list is read once, so the mounting count and the
// syncing flag describe the same moment. With one locker mounting and another syncing, the count
// is 1 and the flag true; without a lockers port they are 0 and false.
TerminationInputs AppDelegate::terminationInputs() const {
    const QList<LockerStatus> lockers =
        m_lockers ? m_lockers->userLockers() : QList<LockerStatus>();
    const auto syncing = std::find_if(lockers.begin(), lockers.end(), [](const LockerStatus& l) {
        return l.sync == LockerStatus::Sync::syncing;
    });
    // An empty result from CheckFuseAvailable counts as an available file system. A missing tray
    // has made no request to terminate, and a migration flag that was never stored reads as false.
    return {
        .updateSessionInProgress =
            dependencyResolver().resolve<VexoUpdaterType>()->isUpdateInProgress(),
        .mountingLockers = static_cast<int>(std::count_if(
            lockers.begin(), lockers.end(),
            [](const LockerStatus& l) { return l.mount == LockerStatus::Mount::mounting; })),
        .fileSystemAvailable = mounter::CheckFuseAvailable().empty(),
        .mode = m_mode,
        .trayAppRequestsToTerminate = m_tray && m_tray->helper().trayAppRequestsToTerminate(),
        .hasSyncingLocker = syncing != lockers.end(),
        .signedIn = signedIn(),
        .userStartedMigrationFlow = PersistentStorage::shared()
                                        ->get(defaultsKeys::userStartedMigrationFlow)
                                        .value_or(false),
    };
}

void AppDelegate::confirmQuit(std::function<void(bool)> answer) {
    // The windows may be hidden in the tray, so the application is brought forward before the
    // alert asks its question.
    m_tray->helper().showMainApp(false);
    dependencyResolver().resolve<DialogPresenter>()->showAlert(
        {uikit::localizedString(QStringLiteral("close_app_on_sync_alert_title")),
         uikit::localizedString(QStringLiteral("close_app_on_sync_alert_body")),
         uikit::localizedString(QStringLiteral("sync_alert_quit_button")),
         uikit::localizedString(QStringLiteral("sync_alert_cancel_button"))},
        [answer = std::move(answer)](DialogPresenter::AlertButton button) {
            // The first button is the quit button, following the order of the texts above. It
            // answers true; cancelling answers false.
            answer(button == DialogPresenter::AlertButton::first);
        });
}

// Has to run before the first trackEvent of the launch. It starts from the application's standard
// collaborators and replaces one of them, the kind of locker on show.
void AppDelegate::startTracker() {
    auto windows = dependencyResolver().resolve<MainWindowAccessProviderProtocol>();
    Tracker::Collaborators tracker = Tracker::applicationCollaborators(
        AnalyticsSender::application([windows] { return firstMainWindowSize(*windows); }));
    // Weak, because the tracker's configuration is static and a strong reference could keep the
    // locker list alive until the process ends.
    tracker.presentedLocker = [weak = std::weak_ptr<UserLockersHandler>(
                                   dependencyResolver().resolve<UserLockersHandler>())] {
        const auto list = weak.lock();
        const UserLockersHandler::LockerPtr locker =
            list ? list->currentlyPresentedLocker() : nullptr;
        if (!locker) {
            // Both returns name the optional type, since the return statements of a lambda without
            // a declared type must agree. A type other than cloud is reported as local.
            return std::optional<PresentedLockerKind>();
        }
        return std::optional<PresentedLockerKind>(locker->type() == LockerType::cloud
                                                      ? PresentedLockerKind::cloud
                                                      : PresentedLockerKind::local);
    };
    Tracker::configure(std::move(tracker));
    // What waited while the network was down goes out when it returns.
    Tracker::reachabilityHandler().onConnectionOn = &Tracker::sendQueuedEvents;
}

}  // namespace cofferix
