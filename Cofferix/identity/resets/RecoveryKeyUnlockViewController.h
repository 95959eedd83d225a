#pragma once

#include <QPointer>
#include <QWidget>

#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/screens/ScreenCollaborators.h"

class QVariantAnimation;

namespace uikit {
class LockerButton;
class LockerLabel;
class LockerTextField;
}  // namespace uikit

namespace cofferix {

// The first step of the master-password reset: the recovery key typed into a field that widens
// with its text, and the button that unlocks with it. Spaces and tabs between the key's groups
// are dropped before the unlock; nothing else of the text changes. A wrong key keeps the text in
// the field; the field is emptied when the screen goes. GUI thread.
class RecoveryKeyUnlockViewController final : public QWidget,
                                              public FlowStepScreen,
                                              public ResetMasterPasswordViewModelDelegate {
    Q_OBJECT
public:
    static constexpr qreal minimalRecoveryKeyTextFieldTextLength = 255;
    static constexpr qreal maximalRecoveryKeyTextFieldTextLength = 351;
    static constexpr qreal textInset = 12;
    static constexpr int animationContextDurationMs = 250;

    // `viewModel` outlives the screen.
    RecoveryKeyUnlockViewController(ResetMasterPasswordViewModel& viewModel,
                                    ScreenCollaborators collaborators, QWidget* parent = nullptr);
    ~RecoveryKeyUnlockViewController() override;

    // The input's width for a text of `textWidth` points.
    static int recoveryKeyTextFieldWidthFor(qreal textWidth);
    // The text without its spaces and tabs.
    static QString withoutSpacesAndTabs(const QString& text);

    void willDisappear() override;
    void recoveryKeyUnlockDidFail(bool isDecryptionError) override;
    void recoveryKeyUnlockRequested() override { submitRecoveryKey(); }

    void primaryButtonAction();
    void submitRecoveryKey();
    void updateRecoveryKeyTextFieldWidth();

    // The width the input has, or is animating to.
    int recoveryKeyTextFieldWidth() const { return m_recoveryKeyTextFieldWidth; }
    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    uikit::LockerTextField* recoveryKeyTextField() const { return m_recoveryKeyTextField; }
    uikit::LockerButton* primaryButton() const { return m_primaryButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void textChanged();

    ResetMasterPasswordViewModel& m_viewModel;
    QPointer<QObject> m_viewModelAlive;
    ScreenCollaborators m_collaborators;
    bool m_leaving = false;
    int m_recoveryKeyTextFieldWidth;
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_subtitleLabel;
    uikit::LockerTextField* m_recoveryKeyTextField;
    uikit::LockerButton* m_primaryButton;
    QVariantAnimation* m_widthAnimation;
};

}  // namespace cofferix
