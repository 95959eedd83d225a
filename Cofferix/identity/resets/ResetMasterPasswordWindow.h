#pragma once

#include "identity/screens/ScreenCollaborators.h"
#include "uikit/windows/Closable.h"
#include "uikit/windows/WindowClosableWithESC.h"

namespace cofferix {

class ResetMasterPasswordFlowViewController;
class ResetMasterPasswordViewModel;

// The master-password reset opened from the preferences, in a window of its own over a new flow
// controller. Closing it (its close box too) takes the flow back to the recovery-key step with
// empty texts and no key. Deleted when closed. GUI thread.
class ResetMasterPasswordWindow final : public uikit::WindowClosableWithESC,
                                        public uikit::Closable {
    Q_OBJECT
public:
    // `viewModel` outlives the window.
    ResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel,
                              ScreenCollaborators collaborators, QWidget* parent = nullptr);

    ResetMasterPasswordFlowViewController* flowViewController() const { return m_flow; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ResetMasterPasswordViewModel& m_viewModel;
    ResetMasterPasswordFlowViewController* m_flow;
};

}  // namespace cofferix
