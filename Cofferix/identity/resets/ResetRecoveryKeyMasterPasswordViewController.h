#pragma once

#include <QPointer>
#include <QWidget>

#include "identity/resets/ResetRecoveryKeyViewModel.h"
#include "identity/screens/ScreenCollaborators.h"
#include "identity/unlock/screen/RightSidePasswordTextView.h"

namespace cofferix {

class LeftSidePasswordView;

// The first step of the recovery-key reset: the unlock screen's password pane in the reset
// container, with the flow's texts and no forgot-password way out. A wrong password shows the
// unlock screen's alert and empties the field. GUI thread.
class ResetRecoveryKeyMasterPasswordViewController final : public QWidget,
                                                           public FlowStepScreen,
                                                           public ResetRecoveryKeyViewModelDelegate,
                                                           public RightSidePasswordViewDelegate {
    Q_OBJECT
public:
    // `viewModel` outlives the screen; it is also the screen's delegate.
    ResetRecoveryKeyMasterPasswordViewController(ResetRecoveryKeyViewModel& viewModel,
                                                 ScreenCollaborators collaborators,
                                                 QWidget* parent = nullptr);
    ~ResetRecoveryKeyMasterPasswordViewController() override;

    void willDisappear() override;
    void unlockDidFail(const std::exception_ptr& error) override;
    void unlockButtonPressed(const CXSecretBytes& password) override;

    RightSidePasswordTextView* rightSidePassView() const { return m_rightSidePassView; }
    QWidget* unlockViewContainer() const { return m_unlockViewContainer; }
    QWidget* resetRecoveryKeyViewContainer() const { return m_resetRecoveryKeyViewContainer; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ResetRecoveryKeyViewModel& m_viewModel;
    QPointer<QObject> m_viewModelAlive;
    ResetMasterPasswordViewControllerDelegate* m_delegate;
    ScreenCollaborators m_collaborators;
    bool m_leaving = false;
    QWidget* m_unlockViewContainer;
    QWidget* m_resetRecoveryKeyViewContainer;
    RightSidePasswordTextView* m_rightSidePassView;
    LeftSidePasswordView* m_leftSidePassView;
};

}  // namespace cofferix
