#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "identity/unlock/screen/RightSidePasswordTextView.h"
#include "uikit/progress/LayerAnimation.h"

namespace uikit {
class CapsLockObserver;
}

namespace cofferix {

class DialogPresenter;
class LeftSidePasswordView;
class UserLockersHandlerProtocol;

// What the unlock screen works with besides its view model.
struct MasterPasswordScreenCollaborators {
    std::shared_ptr<DialogPresenter> dialogs;
    // The locker list; none: the user has no lockers to wait for.
    std::shared_ptr<UserLockersHandlerProtocol> lockers;
    std::function<void(const TrackableEvent&)> track;
    RightSidePasswordTextView::Breadcrumb leaveClickBreadcrumb;
    // The shared observer when null; outlives the screen.
    uikit::CapsLockObserver* capsLock = nullptr;
};

// The master-password screen: the lock artwork on the left, the password pane on the right. Once a
// locker has mounted (or a reload finds the list empty), whoever handed the key over, it plays
// the opening animation (rotation, then movement, 0.4 s each) and reports its end once. After a
// correct password it also plays when the first locker's mount attempt ends unmounted, and at the
// latest 30 seconds after the unlock, so a failed mount never leaves the screen up for good. GUI
// thread.
class MasterPasswordViewController : public QWidget,
                                     public MasterPasswordViewModelDelegate,
                                     public RightSidePasswordViewDelegate {
    Q_OBJECT
public:
    static constexpr double animationDuration = 0.4;
    static constexpr int unlockAnimationDeadlineSeconds = 30;

    // `viewModel` outlives the screen.
    MasterPasswordViewController(MasterPasswordViewModel& viewModel,
                                 MasterPasswordScreenCollaborators collaborators,
                                 QWidget* parent = nullptr);
    ~MasterPasswordViewController() override;

    // MasterPasswordViewModelDelegate.
    void didUnlock(const CXSecretBytes& secretKey, const CXSecretBytes& password) override;
    void showUnlockError(const uikit::WrongPasswordAlertContent& content) override;
    // RightSidePasswordViewDelegate.
    void unlockButtonPressed(const CXSecretBytes& password) override;

    void startUnlockAnimation();
    uikit::AnimationType currentAnimationType() const { return m_currentAnimationType; }
    RightSidePasswordTextView* rightSidePassView() const { return m_rightSidePassView; }
    LeftSidePasswordView* leftSidePassView() const { return m_leftSidePassView; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void animationDidStop(uikit::AnimationType type);
    void watchLockers();

    MasterPasswordViewModel& m_viewModel;
    MasterPasswordViewControllerDelegate* m_delegate;
    MasterPasswordScreenCollaborators m_collaborators;
    QWidget* m_unlockViewContainer;
    QWidget* m_resetRecoveryKeyViewContainer;
    QWidget* m_leftSideViewContainer;
    QWidget* m_rightSideViewContainer;
    LeftSidePasswordView* m_leftSidePassView;
    RightSidePasswordTextView* m_rightSidePassView;
    uikit::AnimationType m_currentAnimationType = uikit::AnimationType::Rotation;
    bool m_waitingForLockers = false;
    bool m_animationStarted = false;
    bool m_reportedFinish = false;
    int m_unlockGeneration = 0;
};

// Loads the screen's own images and texts once.
void loadUnlockScreenResources();

}  // namespace cofferix
