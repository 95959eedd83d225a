#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "cxinterface/CXSecretBytes.h"
#include "shell/tray/TrayBarPopoverController.h"
#include "shell/tray/TrayPorts.h"
#include "shell/tray/TrayState.h"

namespace cofferix {

// Where the tray learns of changes. Each registration may be absent until its area is there;
// the listeners may be called on any thread.
struct TraySources {
    std::function<TraySyncState()> cloudLockersSyncState;
    // Whether the user's secret key is at hand.
    std::function<bool()> hasSecretKey;
    // Calls back on the main queue with the key when it is, or later becomes, at hand.
    std::function<void(std::function<void(const CXSecretBytes&)>)> requestSecretKey;
    // The stored current user's numeric identifier as decimal text; none without one.
    std::function<std::optional<QString>()> currentUserId;
    // Rebuilds the user's locker list with the unlocked key.
    std::function<void(const QString& userId, const CXSecretBytes& key)> reloadLockers;
    // The main window, when there is one, leaves its unlock screen and shows its toolbar.
    std::function<void()> removeUnlockScreen;
    std::function<void(std::function<void()>)> addLogoutListener;
    std::function<void(std::function<void()>)> addLockListener;
    std::function<void(std::function<void()>)> addSyncStateListener;
    std::function<void(std::function<void()>)> setOnNotificationChange;
    std::function<bool()> hasMainWindow;
    // The application's version for the tooltip; empty when it has none.
    std::function<QString()> versionText;
};

// Owns the tray icon: shows the sync state on it, opens the popover on a click and serves the
// popover's requests to show the application and to quit. One per run. GUI thread.
class TrayBarAppHelper : public QObject {
    Q_OBJECT
public:
    TrayBarAppHelper(TrayBarViewModel* viewModel, TrayBarPopoverController* popoverController,
                     TraySources sources, QObject* parent = nullptr);
    ~TrayBarAppHelper() override;

    // Each may be absent: without a tray host there is no icon.
    void setStatusItem(StatusItemPort* statusItem) { m_statusItem = statusItem; }
    void setPopover(TrayPopoverPort* popover) { m_popover = popover; }
    void setAppMode(AppModePort* appMode) { m_appMode = appMode; }
    // One termination request to the application.
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

    // Registers with the sources on the first run only; every run sets the popover's closures
    // and re-applies the icon.
    void setUp();
    void togglePopover();
    void refresh();
    void updateStatusItem(const TrayState& state);
    // Raises the application at once; without sign-in, a stored user's lockers are reloaded
    // once the key is at hand.
    void showMainApp(bool signIn);
    void requestTermination();
    void resizePopover();

    bool trayAppRequestsToTerminate() const { return m_trayAppRequestsToTerminate; }
    const TrayState& state() const { return m_state; }

private:
    void registerWithSources();
    TraySyncState cloudLockersState() const;
    void recomputeState();
    void reloadLockersWhenUnlocked();
    // Runs `step` on the main queue while the helper lives.
    std::function<void()> onMain(std::function<void(TrayBarAppHelper&)> step);

    QPointer<TrayBarViewModel> m_viewModel;
    QPointer<TrayBarPopoverController> m_popoverController;
    TraySources m_sources;
    StatusItemPort* m_statusItem = nullptr;
    TrayPopoverPort* m_popover = nullptr;
    AppModePort* m_appMode = nullptr;
    std::function<void()> m_terminate;
    bool m_registered = false;
    bool m_trayAppRequestsToTerminate = false;
    TrayState m_state = TrayState::sync(TraySyncState::upToDate());
};

}  // namespace cofferix
