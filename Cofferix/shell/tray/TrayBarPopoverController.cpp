/*
 * Turns a tray state into the popover's rows and size, and routes what the rows do. Each update()
 * rebuilds the rows with closures from rowActions(), which end in the view model, in callbacks set
 * by the tray icon's owner, or in a collaborator. A failed unlock comes back through the view
 * model's delegates, but only between willAppear() and willDisappear().
 */
#include "shell/tray/TrayBarPopoverController.h"

#include "common/analytics/EventAction.h"
#include "common/analytics/TrackableEvent.h"
#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

TrayBarPopoverController::TrayBarPopoverController(TrayPopoverCollaborators collaborators,
                                                   QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)) {}

// Both the state and the rows are replaced before onRowsChanged runs, so a listener may ask for
// the width and height at once. unlock() passes in the value held by m_trayState itself, so that
// optional must not be reset before the last use of `state`.
void TrayBarPopoverController::update(const TrayState& state) {
    m_trayState = state;
    const TrayAccess access = m_collaborators.access ? m_collaborators.access() : TrayAccess{};
    m_items = trayPopoverRows(state, access, rowActions());
    if (onRowsChanged) {
        onRowsChanged();
    }
}

// Access and locker state are asked for anew on each call, while contentHeight() measures the rows
// of the last update(). Without collaborators the user counts as signed out and the lockers as up
// to date.
bool TrayBarPopoverController::shouldUseWideLayout() const {
    const TrayAccess access = m_collaborators.access ? m_collaborators.access() : TrayAccess{};
    const TraySyncState lockers = m_collaborators.cloudLockersState
                                      ? m_collaborators.cloudLockersState()
                                      : TraySyncState::upToDate();
    return trayPopoverUsesWideLayout(m_trayState, access, lockers);
}

qreal TrayBarPopoverController::contentWidth() const {
    return trayPopoverContentWidth(shouldUseWideLayout());
}

qreal TrayBarPopoverController::contentHeight() const {
    return trayPopoverContentHeight(m_items);
}

void TrayBarPopoverController::willAppear() {
    if (m_viewModel) {
        m_viewModel->delegates().add(this);
    }
}

void TrayBarPopoverController::willDisappear() {
    if (m_viewModel) {
        m_viewModel->delegates().remove(this);
    }
}

void TrayBarPopoverController::trayDidFailToUnlock(const uikit::WrongPasswordAlertContent& alert) {
    if (!m_collaborators.showWrongPasswordAlert) {
        return;
    }
    // The alert may be answered after the controller is gone, so the callback holds it weakly.
    QPointer<TrayBarPopoverController> self(this);
    m_collaborators.showWrongPasswordAlert(alert, [self] {
        if (self && self->m_viewModel) {
            self->m_viewModel->forgotMasterPassword();
        }
    });
}

// The closures are stored in the rows and can be copied out with them, so each one checks that the
// controller still exists.
TrayRowActions TrayBarPopoverController::rowActions() {
    QPointer<TrayBarPopoverController> self(this);
    TrayRowActions actions;
    actions.openApp = [self] {
        if (!self) {
            return;
        }
        self->trackFromTray(EventAction::openApp);
        if (self->onShowMainApp) {
            self->onShowMainApp(false);
        }
    };
    actions.logOut = [self] {
        if (self && self->m_viewModel) {
            self->m_viewModel->logOut(ActionSelectedFrom::systemTray);
        }
    };
    actions.logIn = [self] {
        if (self && self->onShowMainApp) {
            self->onShowMainApp(true);
        }
    };
    // Two requests: in window mode the first only moves the application into the tray, and the
    // second then finds the tray's quit flag set.
    actions.quitApp = [self] {
        if (!self) {
            return;
        }
        self->trackFromTray(EventAction::quitApp);
        // Copied first because onRequestToTerminate may destroy the controller; from there on only
        // the local copy is used.
        const std::function<void()> terminate = self->m_collaborators.terminate;
        if (self->onRequestToTerminate) {
            self->onRequestToTerminate();
        }
        if (terminate) {
            terminate();
        }
    };
    actions.unlock = [self](const CXSecretBytes& password) {
        if (self) {
            self->unlock(password);
        }
    };
    return actions;
}

void TrayBarPopoverController::unlock(const CXSecretBytes& password) {
    if (!m_viewModel) {
        return;
    }
    m_viewModel->submitPassword(password);
    // The unlock result arrives later on the main queue, so these rows reflect the access at this
    // moment. Before the first update() there is no state to rebuild from, and the size is left
    // alone.
    if (m_trayState) {
        update(*m_trayState);
        if (onUpdatePopoverSize) {
            onUpdatePopoverSize();
        }
    }
}

void TrayBarPopoverController::trackFromTray(EventAction action) const {
    if (m_collaborators.track) {
        m_collaborators.track(TrackableEvent{EventCategory::fileManagement,
                                             action, QString(), 0,
                                             std::nullopt, rawValue(ActionSelectedFrom::systemTray),
                                             std::nullopt});
    }
}

}  // namespace cofferix
