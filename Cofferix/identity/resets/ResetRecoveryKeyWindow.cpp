/*
 * Shows the reset one screen at a time inside a single container, with a progress overlay kept
 * above whichever screen is there. The window joins the view model's delegates when it is made,
 * and from then on the view model's showStep, showProgress and hideProgress calls drive it. An
 * accepted close goes the other way and abandons the flow. The guarded pointer to the view model
 * is checked before the calls made on closing and destruction.
 */
#include "identity/resets/ResetRecoveryKeyWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "identity/resets/ResetRecoveryKeyMasterPasswordViewController.h"
#include "identity/resets/ResetResources.h"
#include "identity/resets/ResetScreenModels.h"
#include "identity/resets/ResetWindowPresentation.h"
#include "identity/screens/FlowNavigation.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

ResetRecoveryKeyWindow::ResetRecoveryKeyWindow(ResetRecoveryKeyViewModel& viewModel,
                                               ScreenCollaborators collaborators, QWidget* parent)
    : uikit::WindowClosableWithESC(parent, Qt::Window),
      m_viewModel(viewModel),
      m_viewModelAlive(&viewModel),
      m_collaborators(std::move(collaborators)),
      m_container(new QWidget),
      m_progressView(new uikit::ProgressView(std::nullopt, false)) {
    // Must come before the title is looked up, since it loads the table holding that text.
    loadResetScreenResources();
    setObjectName(QStringLiteral("ResetRecoveryKeyWindow"));
    setWindowTitle(uikit::localizedString(QStringLiteral("reset_recovery_key_window_title")));
    ResetWindowPresentation::configure(*this);
    m_container->setObjectName(QStringLiteral("contentView"));
    auto* layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_container);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    // A child of the container but not in its layout, so showProgress and resizeEvent have to set
    // its geometry by hand.
    m_progressView->setParent(m_container);
    m_progressView->setVisible(false);
    m_progressView->finishAnimation();
    m_viewModel.delegates().add(this);
}

ResetRecoveryKeyWindow::~ResetRecoveryKeyWindow() {
    // The screens are still alive here, as QWidget deletes its children only after this body. If
    // the screen is already gone the pointer is null, the cast gives null and nothing is called.
    if (auto* step = dynamic_cast<FlowStepScreen*>(m_currentScreen.data())) {
        step->willDisappear();
    }
    if (m_viewModelAlive) {
        m_viewModel.delegates().remove(this);
    }
}

void ResetRecoveryKeyWindow::showStep(ResetRecoveryKeyFlowStep step) {
    QWidget* screen = nullptr;
    switch (step) {
        case ResetRecoveryKeyFlowStep::masterPassCollection:
            screen = new ResetRecoveryKeyMasterPasswordViewController(m_viewModel, m_collaborators);
            break;
        case ResetRecoveryKeyFlowStep::recoveryPresentation:
            screen = new RecoveryKeyViewController(
                std::make_shared<ResetRecoveryKeyScreenModel>(m_viewModel), m_collaborators);
            break;
    }
    swapStepScreen(*m_container, m_currentScreen, screen);
    // A newly added sibling is stacked on top, so without this the new screen could cover a
    // running overlay.
    m_progressView->raise();
}

void ResetRecoveryKeyWindow::showProgress() {
    m_progressView->setGeometry(m_container->rect());
    m_progressView->raise();
    m_progressView->setVisible(true);
}

void ResetRecoveryKeyWindow::hideProgress() {
    m_progressView->setVisible(false);
}

void ResetRecoveryKeyWindow::resizeEvent(QResizeEvent* event) {
    uikit::WindowClosableWithESC::resizeEvent(event);
    m_progressView->setGeometry(m_container->rect());
}

void ResetRecoveryKeyWindow::closeEvent(QCloseEvent* event) {
    uikit::WindowClosableWithESC::closeEvent(event);
    // The base handler may refuse the close; the window then stays and the flow must keep its
    // steps and data.
    if (event->isAccepted() && m_viewModelAlive) {
        m_viewModel.abandonFlow();
    }
}

}  // namespace cofferix
