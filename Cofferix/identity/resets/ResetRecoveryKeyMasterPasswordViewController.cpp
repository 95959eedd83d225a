/*
 * Asks for the master password at the start of the recovery-key reset by reusing the unlock
 * screen's password pane. The pane reports its button here, the screen passes the password to the
 * view model, and a failure comes back through the view model's delegate list. The screen is on
 * that list from its constructor until it disappears or is destroyed.
 */
#include "identity/resets/ResetRecoveryKeyMasterPasswordViewController.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>

#include "identity/resets/ResetResources.h"
#include "identity/unlock/screen/IncorrectMasterPasswordAlertPresenter.h"
#include "identity/unlock/screen/LeftSidePasswordView.h"
#include "identity/unlock/screen/MasterPasswordViewController.h"
#include "shell/DialogPresenter.h"
#include "uikit/screens/ScreenBackground.h"
#include "uikit/textfields/CapsLockObserver.h"

namespace cofferix {

// The comma expression loads both sets of resources before the password pane is built. Members are
// initialised in the order the class declares them, so m_collaborators is already filled when the
// pane takes its caps-lock observer and breadcrumb callback; by then the collaborators parameter
// has been moved from.
ResetRecoveryKeyMasterPasswordViewController::ResetRecoveryKeyMasterPasswordViewController(
    ResetRecoveryKeyViewModel& viewModel, ScreenCollaborators collaborators, QWidget* parent)
    : QWidget(parent),
      m_viewModel(viewModel),
      m_viewModelAlive(&viewModel),
      m_delegate(&viewModel),
      m_collaborators(std::move(collaborators)),
      m_unlockViewContainer(new QWidget(this)),
      m_resetRecoveryKeyViewContainer(new QWidget(this)),
      m_rightSidePassView((loadResetScreenResources(), loadUnlockScreenResources(),
                           new RightSidePasswordTextView(m_collaborators.capsLock
                                                             ? *m_collaborators.capsLock
                                                             : uikit::CapsLockObserver::shared(),
                                                         m_collaborators.leaveClickBreadcrumb))),
      // Made as on the unlock screen, never shown here.
      m_leftSidePassView(new LeftSidePasswordView(this)) {
    setObjectName(QStringLiteral("resetRecoveryKeyMasterPasswordScreen"));
    m_unlockViewContainer->setObjectName(QStringLiteral("unlockViewContainer"));
    m_resetRecoveryKeyViewContainer->setObjectName(QStringLiteral("resetRecoveryKeyViewContainer"));
    m_leftSidePassView->hide();
    m_viewModel.delegates().add(this);
    m_resetRecoveryKeyViewContainer->show();
    m_unlockViewContainer->hide();
    m_rightSidePassView->setRightSidePasswordViewDelegate(this);
    auto* pane = new QHBoxLayout(m_resetRecoveryKeyViewContainer);
    pane->setContentsMargins(0, 0, 0, 0);
    // The pane as wide as on the unlock screen, in the middle of the window.
    m_rightSidePassView->setMaximumWidth(600);
    pane->addWidget(m_rightSidePassView, 0, Qt::AlignHCenter);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_unlockViewContainer);
    whole->addWidget(m_resetRecoveryKeyViewContainer);
    m_rightSidePassView->configure(m_viewModel.resetRecoveryViewModel());
}

ResetRecoveryKeyMasterPasswordViewController::~ResetRecoveryKeyMasterPasswordViewController() {
    willDisappear();
}

// Runs when the screen is left and again from the destructor; the exchange lets only the first
// call unregister. After that no broadcast reaches this object, which matters most once it is
// being destroyed.
void ResetRecoveryKeyMasterPasswordViewController::willDisappear() {
    if (!std::exchange(m_leaving, true) && m_viewModelAlive) {
        m_viewModel.delegates().remove(this);
    }
}

void ResetRecoveryKeyMasterPasswordViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Going on would wipe a half-typed password and track the screen a second time.
    if (event->spontaneous()) {
        return;
    }
    m_rightSidePassView->resetPasswordField();
    m_rightSidePassView->removeNotchMask();
    if (m_collaborators.track) {
        m_collaborators.track(
            {EventCategory::fileManagement, EventAction::masterPasswordEntryScreen});
    }
}

void ResetRecoveryKeyMasterPasswordViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    uikit::paintScreenBackground(painter, rect());
}

void ResetRecoveryKeyMasterPasswordViewController::unlockButtonPressed(
    const CXSecretBytes& password) {
    if (m_viewModelAlive) {
        m_delegate->unlock(password);
    }
}

// With no dialog presenter there is no alert to wait for, so the field is emptied at once;
// otherwise the callback handed to the alert empties it.
void ResetRecoveryKeyMasterPasswordViewController::unlockDidFail(const std::exception_ptr& error) {
    if (!m_collaborators.dialogs) {
        m_rightSidePassView->resetPasswordField();
        return;
    }
    QPointer<ResetRecoveryKeyMasterPasswordViewController> self(this);
    // No way to the master-password reset from here.
    showUnlockFailureAlert(
        *m_collaborators.dialogs, uikit::makeWrongPasswordAlert(error, false),
        m_collaborators.track, {},
        [self] {
            // The screen may be gone by the time the alert calls back, and the guarded pointer is
            // null then.
            if (self) {
                self->m_rightSidePassView->resetPasswordField();
            }
        },
        this);
}

}  // namespace cofferix
