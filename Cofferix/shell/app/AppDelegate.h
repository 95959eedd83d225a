#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

#include "account/subscription/SubscriptionStatusService.h"
#include "identity/creation/CreateIdentityViewModelDelegate.h"
#include "shell/MainViewModelDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/Termination.h"
#include "shell/app/LoginItem.h"
#include "shell/app/OpenRequestQueue.h"
#include "shell/app/TerminationDecision.h"
#include "shell/opening/FileOpeningServiceProtocol.h"

namespace cofferix {

class LockersPort;
class NotificationCenterConnectionPort;
class LoginViewModel;
class Menu;
class SignInSession;
class MainViewModel;
class PersistentStorage;
class QASettingsMenuCoordinator;
class TerminationController;
class TrayBarApp;

// The launch's start of the notification connection: signed in and disconnected only (a
// connection under way is left alone). `port` may be null.
void startNotificationConnection(NotificationCenterConnectionPort* port, bool signedIn);

// The application's life: the launch on the first turn of the main loop, the open requests, the
// activation by a second start, window and tray modes, launch at login and every quit. Made
// after the registration, once per run. GUI thread.
class AppDelegate : public QObject,
                    public MainViewModelDelegate,
                    public CreateIdentityViewModelDelegate,
                    public SubscriptionStatusServiceDelegate {
    Q_OBJECT
public:
    using FileOpening = std::function<void(const QList<QUrl>&)>;

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Did-finish-launching runs on the first turn of the main loop.
    void start();
    // Waits until the launch has finished, then goes to the file-opening service.
    void open(QList<QUrl> urls);
    // A second start without URLs: back from the tray, or the window to the front.
    void activate();
    void setLaunchAtLogin(bool enabled);
    // Where the open requests go; none: each is logged and dropped.
    void setFileOpening(FileOpening fileOpening) { m_fileOpening = std::move(fileOpening); }

    AppMode mode() const { return m_mode; }
    bool hasFinishedLaunching() const { return m_launched; }
    MainViewModel* mainViewModel() const { return m_mainViewModel.get(); }
    TrayBarApp* tray() const { return m_tray.get(); }
    TerminationController& termination() { return *m_termination; }

    void openMainWindow() override;
    // The identity creation's end reaches the main view model.
    void identityCreated(const CXSecretBytes& secretKey) override;
    // The feature flags are evaluated against the user's current plan.
    void subscriptionStatusChanged(UserPlan plan) override;

    // A first run has never stored "showOnboarding2020": the cloud reminder is then not shown.
    static void applyFirstRunDefaults(PersistentStorage& settings);

private:
    void didFinishLaunching();
    void prepareUserInterface();
    // A sign-in callback, a cloud-drive callback or the acknowledgements, for the sign-in screen.
    static void answerSignIn(LoginViewModel& signIn, const FileOpeningResult& result);
    void integrationInputReady(bool& input);
    void handleOpen(const QList<QUrl>& urls);
    void showMainWindow();
    void setMode(AppMode mode);
    void moveIntoTray();
    TerminationInputs terminationInputs() const;
    void confirmQuit(std::function<void(bool)> answer);
    static void startTracker();

    ScreenFactory m_screens;
    std::shared_ptr<LockersPort> m_lockers;
    std::unique_ptr<MainViewModel> m_mainViewModel;
    std::unique_ptr<TrayBarApp> m_tray;
    std::unique_ptr<Menu> m_menu;
    std::unique_ptr<SignInSession> m_signIn;
    std::unique_ptr<QASettingsMenuCoordinator> m_qaSettings;
    std::unique_ptr<TerminationController> m_termination;
    LoginItem m_loginItem;
    OpenRequestQueue m_openRequests;
    FileOpening m_fileOpening;
    AppMode m_mode = AppMode::Window;
    bool m_launched = false;
    bool m_openingWindow = false;
    bool m_servicesStarted = false;
    bool m_featuresAnswered = false;
    bool m_integrationsStarted = false;
};

}  // namespace cofferix
