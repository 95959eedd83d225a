/*
 * Keeps the tray icon and popover in step with the key and the cloud lockers, and carries out what
 * the popover asks for. Outside events are turned into steps on the main queue, which change
 * m_state and redraw through refresh(). Clicks on the icon toggle the popover, and the
 * controller's requests lead to showing the application, resizing or terminating. The pointers to
 * the other parts are not owned and may be null, so each use is guarded; callbacks handed out hold
 * a QPointer, which turns null when the helper is destroyed.
 */
#include "shell/tray/TrayBarAppHelper.h"

#include <QStringList>

#include "dispatch/MainQueue.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

TrayBarAppHelper::TrayBarAppHelper(TrayBarViewModel* viewModel,
                                   TrayBarPopoverController* popoverController,
                                   TraySources sources, QObject* parent)
    : QObject(parent),
      m_viewModel(viewModel),
      m_popoverController(popoverController),
      m_sources(std::move(sources)) {}

TrayBarAppHelper::~TrayBarAppHelper() = default;

void TrayBarAppHelper::setUp() {
    QPointer<TrayBarAppHelper> self(this);
    if (m_popoverController) {
        m_popoverController->onRequestToTerminate = [self] {
            if (self) {
                self->requestTermination();
            }
        };
        m_popoverController->onShowMainApp = [self](bool signIn) {
            if (self) {
                self->showMainApp(signIn);
            }
        };
        m_popoverController->onUpdatePopoverSize = [self] {
            if (self) {
                self->resizePopover();
            }
        };
    }
    // Registering again would only make every event run its listener once more.
    if (!m_registered) {
        // Only the source listeners are limited to one registration. The controller callbacks and
        // the activation handler are replaced on each setUp(), so calling it again after setting a
        // new icon is fine.
        m_registered = true;
        registerWithSources();
    }
    if (m_statusItem) {
        m_statusItem->setActivationHandler([self] {
            if (self) {
                self->togglePopover();
            }
        });
    }
    // Draws the icon directly from the cloud state and leaves m_state alone; the recomputation
    // once the key request answers is what sets it.
    updateStatusItem(TrayState::sync(cloudLockersState()));
}

void TrayBarAppHelper::registerWithSources() {
    if (m_sources.addLogoutListener) {
        // The icon alone shows the sign-out; the next recomputation replaces it.
        m_sources.addLogoutListener(onMain([](TrayBarAppHelper& helper) {
            helper.updateStatusItem(TrayState::sync(TraySyncState::loggedOut()));
        }));
    }
    if (m_sources.addLockListener) {
        m_sources.addLockListener(onMain([](TrayBarAppHelper& helper) {
            // Locking ends a running sync, so "syncing" becomes "up to date". Pending changes and
            // all other sync states are kept.
            if (!helper.m_state.isNewChangesPending() && helper.m_state.syncState().isSyncing()) {
                helper.m_state = TrayState::sync(TraySyncState::upToDate());
                helper.refresh();
            }
        }));
    }
    if (m_sources.addSyncStateListener) {
        m_sources.addSyncStateListener(onMain([](TrayBarAppHelper& helper) {
            // Pending changes take precedence over sync news and are left only through a
            // recomputation from another source. An unchanged state is skipped too, which saves
            // redrawing on repeated notifications.
            if (helper.m_state.isNewChangesPending() ||
                helper.cloudLockersState() == helper.m_state.syncState()) {
                return;
            }
            helper.recomputeState();
            helper.refresh();
        }));
    }
    const auto recompute = onMain([](TrayBarAppHelper& helper) {
        helper.recomputeState();
        helper.refresh();
    });
    if (m_sources.requestSecretKey) {
        // The key itself is ignored; its arrival is only the signal that the state may now move
        // from pending changes to the cloud state.
        m_sources.requestSecretKey([recompute](const CXSecretBytes&) { recompute(); });
    }
    if (m_sources.setOnNotificationChange) {
        m_sources.setOnNotificationChange(recompute);
    }
}

std::function<void()> TrayBarAppHelper::onMain(std::function<void(TrayBarAppHelper&)> step) {
    QPointer<TrayBarAppHelper> self(this);
    return [self, step = std::move(step)] {
        // The guard is tested when the step runs, not when the event comes in, so a helper
        // destroyed in between is never touched.
        dispatch::main().post([self, step] {
            if (self) {
                step(*self);
            }
        });
    };
}

TraySyncState TrayBarAppHelper::cloudLockersState() const {
    return m_sources.cloudLockersSyncState ? m_sources.cloudLockersSyncState()
                                           : TraySyncState::upToDate();
}

void TrayBarAppHelper::recomputeState() {
    // No key, or no way to ask for one, reads as pending changes whatever the lockers report. With
    // a key and lockers that are syncing, the state is "syncing".
    const bool hasKey = m_sources.hasSecretKey && m_sources.hasSecretKey();
    m_state = hasKey ? TrayState::sync(cloudLockersState()) : TrayState::newChangesPending();
}

void TrayBarAppHelper::updateStatusItem(const TrayState& state) {
    if (!m_statusItem) {
        return;
    }
    const TrayPresentation shown = TrayStateHandler::presentation(state, false);
    m_statusItem->setImage(shown.imageName);
    const QString version = m_sources.versionText ? m_sources.versionText() : QString();
    m_statusItem->setToolTip(uikit::formatLocalized(
        uikit::localizedString(QStringLiteral("tray_tooltip_text")), {version, shown.title}));
}

void TrayBarAppHelper::refresh() {
    updateStatusItem(m_state);
    // A hidden popover is not updated, since togglePopover() feeds it the current state on
    // opening.
    if (m_popover && m_popover->isShown() && m_popoverController) {
        m_popoverController->update(m_state);
        resizePopover();
    }
}

void TrayBarAppHelper::togglePopover() {
    if (!m_popover || !m_popoverController) {
        return;
    }
    if (m_popover->isShown()) {
        m_popover->close();
        return;
    }
    // The order counts: the controller needs the view model and state before its content size is
    // read, and the size must be set before the window is placed and shown.
    m_popoverController->setViewModel(m_viewModel);
    m_popoverController->update(m_state);
    resizePopover();
    // Without an icon there is no anchor, so a null rectangle is passed.
    m_popover->showUnder(m_statusItem ? m_statusItem->geometry() : QRect());
}

void TrayBarAppHelper::showMainApp(bool signIn) {
    // A missing hasMainWindow source counts as no window, so the application is then asked to
    // open.
    const bool hasWindow = m_sources.hasMainWindow && m_sources.hasMainWindow();
    if (!hasWindow && m_viewModel) {
        m_viewModel->requestOpenApplication();
    }
    if (signIn) {
        if (m_viewModel) {
            m_viewModel->requestSignIn();
        }
    } else {
        // Only the path without sign-in reloads, because it relies on a stored user.
        reloadLockersWhenUnlocked();
    }
    if (m_popover) {
        m_popover->close();
    }
    if (m_appMode) {
        m_appMode->showMainApp();
    }
}

void TrayBarAppHelper::reloadLockersWhenUnlocked() {
    const std::optional<QString> userId =
        m_sources.currentUserId ? m_sources.currentUserId() : std::nullopt;
    // Without a stored user or a key source nothing is requested, and the unlock screen stays as
    // it is.
    if (!userId || !m_sources.requestSecretKey) {
        return;
    }
    QPointer<TrayBarAppHelper> self(this);
    // The answer may come much later, after the next unlock, hence the guard and the user id
    // captured by value.
    m_sources.requestSecretKey([self, userId = *userId](const CXSecretBytes& key) {
        if (!self) {
            return;
        }
        // Leaving the unlock screen comes first, so the window is already out of it when the
        // reload starts.
        if (self->m_sources.removeUnlockScreen) {
            self->m_sources.removeUnlockScreen();
        }
        if (self->m_sources.reloadLockers) {
            self->m_sources.reloadLockers(userId, key);
        }
    });
}

void TrayBarAppHelper::requestTermination() {
    // Set before the call, so code run by the termination can already see that the tray asked for
    // it.
    m_trayAppRequestsToTerminate = true;
    if (m_terminate) {
        m_terminate();
    }
}

void TrayBarAppHelper::resizePopover() {
    if (m_popover && m_popoverController) {
        m_popover->setContentSize(
            QSizeF(m_popoverController->contentWidth(), m_popoverController->contentHeight()));
    }
}

}  // namespace cofferix
