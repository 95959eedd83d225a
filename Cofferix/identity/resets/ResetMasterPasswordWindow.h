#pragma once

#include <QPointer>
#include <memory>

#include "identity/screens/ScreenCollaborators.h"
#include "uikit/windows/Closable.h"
#include "uikit/windows/WindowClosableWithESC.h"

namespace cofferix {

class PersistentStorage;
class ResetMasterPasswordFlowViewController;
class ResetMasterPasswordViewModel;

// The master-password reset opened from the preferences, in a window of its own over a new flow
// controller. Its size comes from the frame saved under "MainWindow" and goes back there when it
// closes. Closing it (its close box too) takes the flow back to the recovery-key step with empty
// texts and no key. Deleted when closed. GUI thread.
class ResetMasterPasswordWindow final : public uikit::WindowClosableWithESC,
                                        public uikit::Closable {
    Q_OBJECT
public:
    // `viewModel` outlives the window.
    // `settings` null: no frame is restored or saved.
    ResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel,
                              ScreenCollaborators collaborators,
                              std::shared_ptr<PersistentStorage> settings = nullptr,
                              QWidget* parent = nullptr);

    ResetMasterPasswordFlowViewController* flowViewController() const { return m_flow; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ResetMasterPasswordViewModel& m_viewModel;
    QPointer<QObject> m_viewModelAlive;
    std::shared_ptr<PersistentStorage> m_settings;
    ResetMasterPasswordFlowViewController* m_flow;
};

}  // namespace cofferix
