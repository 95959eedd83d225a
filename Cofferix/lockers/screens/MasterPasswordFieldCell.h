#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "uikit/lists/CellPresentable.h"
#include "uikit/textfields/CapsLockListener.h"
#include "uikit/textfields/LockerTextFieldDelegate.h"

class CXSecretBytes;
class QLabel;

namespace uikit {
class CapsLockObserver;
class LockerButton;
class LockerSecureTextField;
}  // namespace uikit

namespace cofferix {

// The tray popover's row in which a locked user types the master password and presses Unlock.
// It shows a MasterPasswordCellDTO and ignores records of any other kind. The typed text leaves
// the field only as CXSecretBytes, handed to the record's onButtonClick, and the field is then
// emptied; it is never logged. The caps-lock indicator shows only while the field is active.
// GUI thread.
class MasterPasswordFieldCell : public QWidget,
                                public uikit::CellPresenting,
                                public uikit::CapsLockListener,
                                public uikit::LockerTextFieldDelegate {
    Q_OBJECT
public:
    using Breadcrumb = std::function<void(const QString& control, const QString& screen)>;

    // The screen name of the click breadcrumb.
    static QString trayPopover() { return QStringLiteral("Tray bar popover"); }

    // Over the shared caps-lock observer, without breadcrumbs.
    explicit MasterPasswordFieldCell(QWidget* parent = nullptr);
    // `capsLock` outlives the cell; `breadcrumb` may be empty.
    MasterPasswordFieldCell(uikit::CapsLockObserver& capsLock, Breadcrumb breadcrumb,
                            QWidget* parent = nullptr);

    void configure(const uikit::CellPresentable& record) override;

    QString capsLockListenerID() const override { return m_capsLockListenerID; }
    void capsLockStateChanged() override { updateCapsLockIndicator(); }
    void textFieldActiveStateChanged(bool isActive) override;

    // What the Unlock button does.
    void unlockButtonAction();

    bool shouldCapsLockIndicatorBeShown() const { return m_shouldCapsLockIndicatorBeShown; }
    uikit::LockerSecureTextField* passwordTextField() const { return m_passwordTextField; }
    uikit::LockerButton* unlockButton() const { return m_unlockButton; }
    QLabel* capsLockIndicatorImage() const { return m_capsLockIndicatorImage; }

private:
    void updateCapsLockIndicator();

    uikit::CapsLockObserver& m_capsLock;
    Breadcrumb m_breadcrumb;
    uikit::LockerSecureTextField* m_passwordTextField;
    uikit::LockerButton* m_unlockButton;
    QLabel* m_capsLockIndicatorImage;
    QString m_capsLockListenerID;
    std::function<void(const CXSecretBytes& password)> m_onUnlockButtonClick;
    bool m_shouldCapsLockIndicatorBeShown = false;
};

}  // namespace cofferix
