#pragma once

#include <QWidget>
#include <memory>

#include "identity/screens/PasswordScreenModel.h"
#include "identity/screens/ScreenCollaborators.h"
#include "uikit/textfields/CapsLockListener.h"
#include "uikit/textfields/LockerTextFieldDelegate.h"

class QLabel;
class QLineEdit;

namespace uikit {
class CapsLockObserver;
class LockerButton;
class LockerLabel;
class LockerSecureTextField;
class LockerTextField;
}  // namespace uikit

namespace cofferix {

// A new master password typed once (create) or twice (confirm): a secure and a plain field kept
// in step, a show/hide button, the caps-lock hint while the secure field is active, the minimum
// length hint and the primary button, which the model enables. The screen validates nothing:
// while the model refuses a typed entry, the hint shows why (too short, or not the same).
// The typed text leaves the fields as CXSecretBytes; the fields are emptied when the screen goes.
// GUI thread.
class PasswordEntryViewController : public QWidget,
                                    public FlowStepScreen,
                                    public uikit::CapsLockListener,
                                    public uikit::LockerTextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int constraintForHide = 40;
    static constexpr int constraintForShow = 45;

    enum class Kind { create, confirm };

    PasswordEntryViewController(Kind kind, std::shared_ptr<PasswordScreenModel> model,
                                ScreenCollaborators collaborators, QWidget* parent = nullptr);
    ~PasswordEntryViewController() override;

    void willDisappear() override;
    void setPasswordVisibility(bool shown);
    void syncPasswordFields();
    void showPasswordButtonAction();
    void primaryButtonAction();
    void updateCapsLockIndicator();

    QString capsLockListenerID() const override { return m_capsLockListenerID; }
    void capsLockStateChanged() override { updateCapsLockIndicator(); }
    void textFieldActiveStateChanged(bool isActive) override;

    bool shouldPasswordBeShown() const { return m_shouldPasswordBeShown; }
    bool shouldCapsLockIndicatorBeShown() const { return m_shouldCapsLockIndicatorBeShown; }
    int capsLockIndicatorTrailing() const { return m_capsLockIndicatorTrailing; }
    int whiteCoverWidth() const { return m_whiteCoverWidth; }
    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerSecureTextField* securePasswordTextfield() const { return m_secureField; }
    uikit::LockerTextField* passwordTextField() const { return m_plainField; }
    uikit::LockerButton* showPasswordButton() const { return m_showPasswordButton; }
    uikit::LockerButton* primaryButton() const { return m_primaryButton; }
    QLabel* capsLockIndicatorImage() const { return m_capsLockIndicatorImage; }
    QLabel* whiteCoverImage() const { return m_whiteCoverImage; }
    uikit::LockerLabel* minimumPasswordLengthLabel() const { return m_minimumPasswordLengthLabel; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateCapsLockIndicatorVisibility();
    void updateEntryMessage();
    QLineEdit* visibleField() const;
    void placeIndicator();
    void setBothFields(const QString& text);

    Kind m_kind;
    std::shared_ptr<PasswordScreenModel> m_model;
    ScreenCollaborators m_collaborators;
    uikit::CapsLockObserver& m_capsLock;
    QString m_capsLockListenerID;
    CXSecretBytes m_password;
    bool m_shouldPasswordBeShown = false;
    bool m_shouldCapsLockIndicatorBeShown = false;
    bool m_attached = false;
    int m_capsLockIndicatorTrailing = constraintForShow;
    int m_whiteCoverWidth = constraintForShow;
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_subtitleLabel;
    QWidget* m_fieldArea;
    uikit::LockerSecureTextField* m_secureField;
    uikit::LockerTextField* m_plainField;
    QLabel* m_capsLockIndicatorImage;
    QLabel* m_whiteCoverImage;
    uikit::LockerButton* m_showPasswordButton;
    uikit::LockerButton* m_primaryButton;
    uikit::LockerLabel* m_minimumPasswordLengthLabel;
};

// The first step of identity creation and the new-password step of the reset.
class CreatePasswordViewController final : public PasswordEntryViewController {
    Q_OBJECT
public:
    CreatePasswordViewController(std::shared_ptr<PasswordScreenModel> model,
                                 ScreenCollaborators collaborators, QWidget* parent = nullptr)
        : PasswordEntryViewController(Kind::create, std::move(model), std::move(collaborators),
                                      parent) {}
};

// The confirmation step of identity creation and of the reset.
class ConfirmPasswordViewController final : public PasswordEntryViewController {
    Q_OBJECT
public:
    ConfirmPasswordViewController(std::shared_ptr<PasswordScreenModel> model,
                                  ScreenCollaborators collaborators, QWidget* parent = nullptr)
        : PasswordEntryViewController(Kind::confirm, std::move(model), std::move(collaborators),
                                      parent) {}
};

}  // namespace cofferix
