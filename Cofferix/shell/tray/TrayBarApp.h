#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "shell/tray/TrayBarAppHelper.h"
#include "shell/tray/TrayBarViewModel.h"

namespace cofferix {

class DialogPresenter;
class MainViewModel;
class QtStatusItem;
class SecretKeyGate;
class TrayPopoverWindow;
class UserLockersHandlerProtocol;
class UserState;

// What the running application gives the tray. Any of them may be absent.
struct TrayBarAppEnvironment {
    std::function<void()> terminate;       // one termination request from the popover
    std::function<void()> showMainWindow;  // window mode, main window shown and raised
    std::function<bool()> hasMainWindow;
    std::function<void(const TrackableEvent&)> track;
    std::function<QString()> versionText;
    std::function<bool()> signedIn;            // a session token and a stored current user
    std::function<bool()> hasSecretKey;        // the unlocked secret key is in the keychain
    std::shared_ptr<UserState> userState;      // its sign-out and lock listeners
    std::shared_ptr<DialogPresenter> dialogs;  // the popover's wrong-password alert
    // The crash reporter's click breadcrumbs (control title, screen name).
    std::function<void(const QString& control, const QString& screen)> leaveClickBreadcrumb;
    // The combined state of the cloud lockers and where its changes are told.
    std::function<TraySyncState()> cloudLockersSyncState;
    std::function<void(std::function<void()>)> addSyncStateListener;
    // The password row's unlock.
    TrayUnlockOperation unlock;
    // The key validator, whose requests wait for the next unlock.
    std::shared_ptr<SecretKeyGate> keyGate;
    // The stored current user's numeric identifier as decimal text.
    std::function<std::optional<QString>()> currentUserId;
    // Reloaded once the key is at hand when the application is shown from the tray.
    std::shared_ptr<UserLockersHandlerProtocol> userLockers;
    // The main window, when there is one, leaves its unlock screen and shows its toolbar.
    std::function<void()> removeUnlockScreen;
};

// The tray of the running application: the view model, the popover and, when the desktop has a
// tray, the icon; the main view model listens to the view model. One per run. GUI thread.
class TrayBarApp {
public:
    TrayBarApp(MainViewModel& mainViewModel, TrayBarAppEnvironment environment);
    ~TrayBarApp();

    void setUp() { m_helper->setUp(); }
    bool hasIcon() const { return m_statusItem != nullptr; }
    TrayBarAppHelper& helper() { return *m_helper; }
    TrayBarViewModel& viewModel() { return *m_viewModel; }
    TrayBarPopoverController& popoverController() { return *m_controller; }
    TrayPopoverWindow& popover() { return *m_popover; }

private:
    class WindowMode;

    MainViewModel& m_mainViewModel;
    std::shared_ptr<DialogPresenter> m_dialogs;
    std::unique_ptr<TrayBarViewModel> m_viewModel;
    std::unique_ptr<WindowMode> m_windowMode;
    std::unique_ptr<TrayBarPopoverController> m_controller;
    std::unique_ptr<TrayPopoverWindow> m_popover;
    std::unique_ptr<QtStatusItem> m_statusItem;
    std::unique_ptr<TrayBarAppHelper> m_helper;
};

}  // namespace cofferix
