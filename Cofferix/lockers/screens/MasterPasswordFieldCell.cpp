/*
 * Takes the master password in a popover row and hands it to the callback of the record last
 * configured. configure() must run first: it stores that callback and makes the cell both the
 * caps-lock listener and the field's delegate. From then on the field's active state decides
 * whether the indicator is visible, and the observer's state decides which picture it has.
 * Pressing Unlock reports the click, passes the text on and clears the field.
 */
#include "lockers/screens/MasterPasswordFieldCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "cxinterface/CXSecretBytes.h"
#include "identity/screens/SecretText.h"
#include "identity/unlock/MasterPasswordCellDTO.h"
#include "identity/unlock/screen/CapsLockImage.h"
#include "identity/unlock/screen/MasterPasswordViewController.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/textfields/LockerSecureTextField.h"

namespace cofferix {

MasterPasswordFieldCell::MasterPasswordFieldCell(QWidget* parent)
    : MasterPasswordFieldCell(uikit::CapsLockObserver::shared(), {}, parent) {}

MasterPasswordFieldCell::MasterPasswordFieldCell(uikit::CapsLockObserver& capsLock,
                                                 Breadcrumb breadcrumb, QWidget* parent)
    : QWidget(parent),
      m_capsLock(capsLock),
      m_breadcrumb(std::move(breadcrumb)),
      m_passwordTextField((loadUnlockScreenResources(), new uikit::LockerSecureTextField)),
      m_unlockButton(new uikit::LockerButton),
      m_capsLockIndicatorImage(new QLabel),
      m_capsLockListenerID(uikit::CapsLockObserver::makeListenerID(QStringLiteral("TrayBar"))) {
    setObjectName(QStringLiteral("masterPasswordFieldCell"));
    m_passwordTextField->setObjectName(QStringLiteral("passwordTextField"));
    m_unlockButton->setObjectName(QStringLiteral("unlockButton"));
    m_capsLockIndicatorImage->setObjectName(QStringLiteral("capsLockIndicatorImage"));
    m_passwordTextField->setFixedHeight(28);
    m_capsLockIndicatorImage->setFixedSize(20, 20);
    m_capsLockIndicatorImage->hide();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(6);
    row->addWidget(m_passwordTextField, 1);
    row->addWidget(m_capsLockIndicatorImage, 0, Qt::AlignVCenter);
    row->addWidget(m_unlockButton, 0, Qt::AlignVCenter);
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { unlockButtonAction(); });
}

void MasterPasswordFieldCell::configure(const uikit::CellPresentable& record) {
    const auto* cell = record.as<MasterPasswordCellDTO>();
    // A record of another kind leaves the cell exactly as it was, earlier callback included.
    if (!cell) {
        return;
    }
    m_onUnlockButtonClick = cell->onButtonClick;

    // The cell hears the look it re-applies, so a field active at this point shows the
    // indicator too.
    m_capsLock.registerListener(this);
    m_passwordTextField->setLockerTextFieldDelegate(this);
    m_passwordTextField->setInactiveStateBackgroundColor(QColor(255, 255, 255, 20));
    if (m_passwordTextField->currentlyActive()) {
        m_passwordTextField->applyActiveState();
    } else {
        m_passwordTextField->applyInactiveState();
    }
    m_passwordTextField->setCustomPlaceholder(
        uikit::localizedString(QStringLiteral("enter_master_password_placeholder")));

    // Reads the flag after the look was re-applied, since textFieldActiveStateChanged() may just
    // have changed it.
    m_capsLockIndicatorImage->setHidden(!m_shouldCapsLockIndicatorBeShown);
    updateCapsLockIndicator();

    // The style is a local copy, so the medium weight affects this button only.
    uikit::LockerButtonDTO style = uikit::LockerButtonDTO::primary();
    style.weight = uikit::FontWeight::Medium;
    m_unlockButton->configure(uikit::localizedString(QStringLiteral("unlock_locker_button_title")),
                              style);
}

void MasterPasswordFieldCell::textFieldActiveStateChanged(bool isActive) {
    m_shouldCapsLockIndicatorBeShown = isActive;
    m_capsLockIndicatorImage->setHidden(!isActive);
}

void MasterPasswordFieldCell::updateCapsLockIndicator() {
    // The picture is updated even while the label is hidden, so it is already right when the field
    // becomes active.
    showCapsLockImage(*m_capsLockIndicatorImage, m_capsLock.capsLockEnabled());
}

void MasterPasswordFieldCell::unlockButtonAction() {
    if (m_breadcrumb) {
        // Passes on the button's title and the screen's name, not the typed text.
        m_breadcrumb(m_unlockButton->text(), trayPopover());
    }
    m_passwordTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The handler may rebuild the popover's rows; this cell then goes later, never at once.
    const QPointer<MasterPasswordFieldCell> self(this);
    if (m_onUnlockButtonClick) {
        // Runs a copy because the handler may reconfigure or destroy this cell, which would
        // replace or destroy the member function while it is still executing.
        const auto onUnlock = m_onUnlockButtonClick;
        // The secret is a temporary that ends with this statement; a handler that needs it later
        // must take its own copy. An empty field is handed on as well.
        onUnlock(secretFromText(m_passwordTextField->text()));
    }
    // `self` turns null if the handler deleted the cell, and the field must not be touched then.
    if (self) {
        m_passwordTextField->clear();
    }
}

}  // namespace cofferix
