/*
 * Puts the reset flow in a window of its own: the constructor restores the saved frame around the
 * flow controller, and an accepted close writes the frame back under the same settings key before
 * taking the view model out of the flow.
 */
#include "identity/resets/ResetMasterPasswordWindow.h"

#include <QCloseEvent>

#include "identity/resets/ResetMasterPasswordFlowViewController.h"
#include "identity/resets/ResetResources.h"
#include "identity/resets/ResetWindowPresentation.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

ResetMasterPasswordWindow::ResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel,
                                                     ScreenCollaborators collaborators,
                                                     std::shared_ptr<PersistentStorage> settings,
                                                     QWidget* parent)
    : uikit::WindowClosableWithESC(parent, Qt::Window),
      m_viewModel(viewModel),
      m_viewModelAlive(&viewModel),
      m_settings(std::move(settings)),
      m_flow(new ResetMasterPasswordFlowViewController(viewModel, std::move(collaborators))) {
    loadResetScreenResources();
    setObjectName(QStringLiteral("ResetMasterPasswordWindow"));
    setWindowTitle(uikit::localizedString(QStringLiteral("reset_master_password_window_title")));
    ResetWindowPresentation::configure(*this);
    setCentralWidget(m_flow);
    if (m_settings) {
        if (const std::optional<QByteArray> frame =
                m_settings->get(defaultsKeys::mainWindowFrame)) {
            restoreGeometry(*frame);
        }
    }
}

void ResetMasterPasswordWindow::closeEvent(QCloseEvent* event) {
    uikit::WindowClosableWithESC::closeEvent(event);
    // When the base class leaves the event unaccepted the window stays open, so neither the frame
    // is written nor the flow reset; otherwise the user would lose the step and the typed texts.
    if (!event->isAccepted()) {
        return;
    }
    if (m_settings) {
        m_settings->set(defaultsKeys::mainWindowFrame, saveGeometry());
    }
    // A reference can't tell whether its object still exists; the QPointer turns null once the
    // view model is destroyed.
    if (m_viewModelAlive) {
        m_viewModel.leaveFlow();
    }
}

}  // namespace cofferix
