#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "uikit/textfields/CapsLockListener.h"
#include "uikit/textfields/LockerTextFieldDelegate.h"

class CXSecretBytes;
class QLabel;

namespace uikit {
class CapsLockObserver;
class LockerButton;
class LockerLabel;
class LockerSecureTextField;
}  // namespace uikit

namespace cofferix {

struct UnlockMasterViewModel;

class RightSidePasswordViewDelegate {
public:
    virtual ~RightSidePasswordViewDelegate() = default;
    // The password exactly as typed (an empty one too); the field is already empty.
    virtual void unlockButtonPressed(const CXSecretBytes& password) = 0;
};

// The unlock screen's right pane: title, subtitle, password field, caps-lock indicator and the
// unlock button, which also answers Return. The reset screens use it as well. The typed password
// leaves the field as CXSecretBytes, through a UTF-8 buffer that is zeroed at once, and the field
// is emptied; it is never logged. GUI thread.
class RightSidePasswordTextView : public QWidget,
                                  public uikit::CapsLockListener,
                                  public uikit::LockerTextFieldDelegate {
    Q_OBJECT
public:
    static constexpr qreal radius = 72.0;
    // The screen name of the click breadcrumbs.
    static QString unlockScreen() { return QStringLiteral("Unlock with pass"); }

    using Breadcrumb = std::function<void(const QString& control, const QString& screen)>;

    // `capsLock` outlives the pane.
    RightSidePasswordTextView(uikit::CapsLockObserver& capsLock, Breadcrumb breadcrumb,
                              QWidget* parent = nullptr);

    void setRightSidePasswordViewDelegate(RightSidePasswordViewDelegate* delegate) {
        m_delegate = delegate;
    }
    void configure(const UnlockMasterViewModel& model);

    // Empty, enabled, focused when it can be.
    void resetPasswordField();
    // Cuts a half-disc notch of `radius` out of the left edge.
    void applyNotchMask();
    void removeNotchMask();
    void updateCapsLockIndicator();
    void unlockButtonAction();

    QString capsLockListenerID() const override { return m_capsLockListenerID; }
    void capsLockStateChanged() override { updateCapsLockIndicator(); }
    void textFieldActiveStateChanged(bool isActive) override;

    bool shouldCapsLockIndicatorBeShown() const { return m_shouldCapsLockIndicatorBeShown; }
    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    uikit::LockerSecureTextField* passwordField() const { return m_passwordField; }
    uikit::LockerButton* unlockButton() const { return m_unlockButton; }
    QLabel* capsLockIndicatorImage() const { return m_capsLockIndicatorImage; }
    QLabel* stripeImageView() const { return m_stripeImageView; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    uikit::CapsLockObserver& m_capsLock;
    Breadcrumb m_breadcrumb;
    RightSidePasswordViewDelegate* m_delegate = nullptr;
    QString m_capsLockListenerID;
    bool m_shouldCapsLockIndicatorBeShown = false;
    bool m_notched = false;
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_subtitleLabel;
    uikit::LockerSecureTextField* m_passwordField;
    uikit::LockerButton* m_unlockButton;
    QLabel* m_stripeImageView;
    QLabel* m_capsLockIndicatorImage;
};

}  // namespace cofferix
