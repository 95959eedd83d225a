#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "shell/tray/TrayBarViewModel.h"
#include "shell/tray/TrayRows.h"

namespace cofferix {

enum class EventAction;
struct TrackableEvent;

// What the popover asks of the world around it.
struct TrayPopoverCollaborators {
    std::function<TrayAccess()> access;                // signed in, key at hand
    std::function<TraySyncState()> cloudLockersState;  // the combined state of the cloud lockers
    std::function<void()> terminate;                   // one termination request to the application
    std::function<void(const TrackableEvent&)> track;  // usage events
    // Shows the incorrect-password alert; its second button runs `forgot`.
    std::function<void(const uikit::WrongPasswordAlertContent&, std::function<void()> forgot)>
        showWrongPasswordAlert;
};

// The popover's logic: its rows for a tray state, its size, and what its rows do. The view that
// shows the rows listens to onRowsChanged. GUI thread.
class TrayBarPopoverController : public QObject, public TrayBarViewModelDelegate {
    Q_OBJECT
public:
    explicit TrayBarPopoverController(TrayPopoverCollaborators collaborators,
                                      QObject* parent = nullptr);

    // Set by the menu-bar item.
    std::function<void()> onRequestToTerminate;
    std::function<void(bool signIn)> onShowMainApp;
    std::function<void()> onUpdatePopoverSize;
    std::function<void()> onRowsChanged;

    void setViewModel(TrayBarViewModel* viewModel) { m_viewModel = viewModel; }
    TrayBarViewModel* viewModel() const { return m_viewModel; }

    void update(const TrayState& state);
    const std::vector<uikit::CellPresentable>& items() const { return m_items; }
    const std::optional<TrayState>& trayState() const { return m_trayState; }
    bool shouldUseWideLayout() const;
    qreal contentWidth() const;
    qreal contentHeight() const;

    // The popover opens and closes: the controller listens to the view model while shown.
    void willAppear();
    void willDisappear();

    void trayDidFailToUnlock(const uikit::WrongPasswordAlertContent& alert) override;

private:
    TrayRowActions rowActions();
    void unlock(const CXSecretBytes& password);
    void trackFromTray(EventAction action) const;

    TrayPopoverCollaborators m_collaborators;
    QPointer<TrayBarViewModel> m_viewModel;
    std::optional<TrayState> m_trayState;
    std::vector<uikit::CellPresentable> m_items;
};

}  // namespace cofferix
