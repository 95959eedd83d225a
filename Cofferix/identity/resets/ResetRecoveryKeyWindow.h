#pragma once

#include <QPointer>

#include "identity/resets/ResetRecoveryKeyViewModel.h"
#include "identity/screens/ScreenCollaborators.h"
#include "uikit/windows/Closable.h"
#include "uikit/windows/WindowClosableWithESC.h"

namespace uikit {
class ProgressView;
}

namespace cofferix {

// The recovery-key reset's own window: one step's screen at a time (the master password, then
// the new key on the twin recovery-key screen) under a progress overlay. Escape does not close
// it; closing it (its close box, or the main window at the end of the flow) abandons the flow:
// no steps, nothing held. Deleted when closed. GUI thread.
class ResetRecoveryKeyWindow final : public uikit::WindowClosableWithESC,
                                     public uikit::Closable,
                                     public ResetRecoveryKeyViewModelDelegate {
    Q_OBJECT
public:
    // `viewModel` outlives the window.
    ResetRecoveryKeyWindow(ResetRecoveryKeyViewModel& viewModel, ScreenCollaborators collaborators,
                           QWidget* parent = nullptr);
    ~ResetRecoveryKeyWindow() override;

    void showStep(ResetRecoveryKeyFlowStep step) override;
    void showProgress() override;
    void hideProgress() override;

    QWidget* currentScreen() const { return m_currentScreen; }
    uikit::ProgressView* progressView() const { return m_progressView; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ResetRecoveryKeyViewModel& m_viewModel;
    QPointer<QObject> m_viewModelAlive;
    ScreenCollaborators m_collaborators;
    QWidget* m_container;
    uikit::ProgressView* m_progressView;
    QPointer<QWidget> m_currentScreen;
};

}  // namespace cofferix
