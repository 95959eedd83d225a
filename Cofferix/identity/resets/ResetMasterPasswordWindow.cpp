#include "identity/resets/ResetMasterPasswordWindow.h"

#include <QCloseEvent>

#include "identity/resets/ResetMasterPasswordFlowViewController.h"
#include "identity/resets/ResetResources.h"
#include "identity/resets/ResetWindowPresentation.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

ResetMasterPasswordWindow::ResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel,
                                                     ScreenCollaborators collaborators,
                                                     QWidget* parent)
    : uikit::WindowClosableWithESC(parent, Qt::Window),
      m_viewModel(viewModel),
      m_flow(new ResetMasterPasswordFlowViewController(viewModel, std::move(collaborators))) {
    loadResetScreenResources();
    setObjectName(QStringLiteral("ResetMasterPasswordWindow"));
    setWindowTitle(uikit::localizedString(QStringLiteral("reset_master_password_window_title")));
    ResetWindowPresentation::configure(*this);
    setCentralWidget(m_flow);
}

void ResetMasterPasswordWindow::closeEvent(QCloseEvent* event) {
    uikit::WindowClosableWithESC::closeEvent(event);
    if (event->isAccepted()) {
        m_viewModel.leaveFlow();
    }
}

}  // namespace cofferix
