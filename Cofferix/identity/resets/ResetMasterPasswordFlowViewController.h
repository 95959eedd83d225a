#pragma once

#include <QPointer>
#include <QWidget>

#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/screens/ScreenCollaborators.h"

namespace uikit {
class NavigationView;
class ProgressView;
}  // namespace uikit

namespace cofferix {

// The master-password reset, in the main window or its own window: the current step's screen
// (the recovery key, then the twin password screens over the reset), the back and forward arrows
// (hidden in the separate window, where the screens' buttons lead), the progress overlay and the
// flow's alerts. A step change deletes the old screen. Going away leaves the flow, so no text or
// key outlives the screens. GUI thread.
class ResetMasterPasswordFlowViewController final : public QWidget,
                                                    public ResetMasterPasswordViewModelDelegate {
    Q_OBJECT
public:
    // `viewModel` outlives the controller.
    ResetMasterPasswordFlowViewController(ResetMasterPasswordViewModel& viewModel,
                                          ScreenCollaborators collaborators,
                                          QWidget* parent = nullptr);
    ~ResetMasterPasswordFlowViewController() override;

    void resetPasswordFlowStepDidChange(ResetPasswordFlowStep step) override;
    void updateNavigationButtons(bool backEnabled, bool forwardEnabled) override;
    void showProgress() override;
    void hideProgress() override;
    void resetMasterPasswordDidFailedWithError(const CommonError& error) override;
    void showNoInternetAlert() override;
    void retrieveUserDataOrIdentityDidFail() override;

    QWidget* contentView() const { return m_contentView; }
    QWidget* navigationView() const { return m_navigationView; }
    QWidget* currentScreen() const { return m_currentScreen; }
    uikit::NavigationView* navigationViewWithButtons() const { return m_navigationViewWithButtons; }
    uikit::ProgressView* progressView() const { return m_progressView; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void alert(const QString& title, const QString& subtitle);

    ResetMasterPasswordViewModel& m_viewModel;
    // The application may end with the controller still there, after the view model went.
    QPointer<QObject> m_viewModelAlive;
    ScreenCollaborators m_collaborators;
    QWidget* m_contentView;
    QWidget* m_navigationView;
    uikit::NavigationView* m_navigationViewWithButtons;
    uikit::ProgressView* m_progressView;
    QPointer<QWidget> m_currentScreen;
};

}  // namespace cofferix
