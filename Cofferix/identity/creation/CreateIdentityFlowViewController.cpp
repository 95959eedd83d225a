/*
 * Shows the identity-creation flow as one step screen at a time below a navigation bar. The view
 * model decides the step and which buttons are enabled, and reports both back to this widget as
 * its delegate; the buttons in turn report to the view model. The view model is only referenced
 * and must outlive the widget.
 */
#include "identity/creation/CreateIdentityFlowViewController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QVBoxLayout>

#include "identity/creation/CreateIdentityScreenModels.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "identity/screens/FlowNavigation.h"
#include "identity/screens/PasswordEntryViewController.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "uikit/navigation/NavigationView.h"
#include "uikit/screens/ScreenBackground.h"

namespace cofferix {

CreateIdentityFlowViewController::CreateIdentityFlowViewController(
    CreateIdentityViewModel& viewModel, ScreenCollaborators collaborators,
    std::function<void(const QString&)> sendFirstAppStart, QWidget* parent)
    : QWidget(parent),
      m_viewModel(viewModel),
      m_collaborators(std::move(collaborators)),
      m_contentView(new QWidget),
      m_navigationView(new QWidget),
      m_navigationViewWithButtons(makeFlowNavigationView()) {
    setObjectName(QStringLiteral("createIdentityScreen"));
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_navigationView->setObjectName(QStringLiteral("navigationView"));
    layOutFlow(*this, *m_navigationView, *m_navigationViewWithButtons, *m_contentView);

    // Registration comes before the broadcast, so that this widget hears the current state and
    // shows its first screen. The views must be laid out by then, because the callbacks use them.
    m_viewModel.delegates().add(this);
    m_viewModel.broadcastCurrentState();
    m_navigationViewWithButtons->setDelegate(&m_viewModel);
    if (sendFirstAppStart) {
        sendFirstAppStart(QStringLiteral("firstAppStart"));
    }
}

CreateIdentityFlowViewController::~CreateIdentityFlowViewController() {
    // Removed first, so that the reset at the end cannot call back into a widget that is being
    // destroyed.
    m_viewModel.delegates().remove(this);
    // The cast gives null when there is no current screen or when it is not a flow step, and then
    // nobody is told.
    if (auto* step = dynamic_cast<FlowStepScreen*>(m_currentScreen.data())) {
        step->willDisappear();
    }
    // Leaving the flow wipes what was typed, so the next flow starts empty.
    m_viewModel.reset();
}

void CreateIdentityFlowViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    uikit::paintScreenBackground(painter, rect());
}

void CreateIdentityFlowViewController::identityCreationStepChanged(IdentityCreationFlowStep step) {
    using Entry = CreateIdentityPasswordScreenModel::Entry;
    // Each step gets a new screen with a new model, so whatever must survive a change of step has
    // to live in the view model. Both password steps use the same model class, and Entry tells it
    // which of the two inputs it serves.
    switch (step) {
        case IdentityCreationFlowStep::createMasterPasswordScreen:
            showStepScreen(new CreatePasswordViewController(
                std::make_shared<CreateIdentityPasswordScreenModel>(m_viewModel, Entry::password),
                m_collaborators));
            return;
        case IdentityCreationFlowStep::confirmPasswordScreen:
            showStepScreen(new ConfirmPasswordViewController(
                std::make_shared<CreateIdentityPasswordScreenModel>(m_viewModel,
                                                                    Entry::confirmation),
                m_collaborators));
            return;
        case IdentityCreationFlowStep::recoveryPresentation:
            showStepScreen(new RecoveryKeyViewController(
                std::make_shared<CreateRecoveryKeyScreenModel>(m_viewModel), m_collaborators));
            return;
    }
}

void CreateIdentityFlowViewController::navigationButtonsChanged(bool backEnabled,
                                                                bool forwardEnabled) {
    // The buttons are only mirrored here; whether a move is possible is decided by the view model.
    m_navigationViewWithButtons->backButton()->setEnabled(backEnabled);
    m_navigationViewWithButtons->forwardButton()->setEnabled(forwardEnabled);
}

// Each step change goes through here, which keeps m_currentScreen the screen that the destructor
// has to notify.
void CreateIdentityFlowViewController::showStepScreen(QWidget* screen) {
    swapStepScreen(*m_contentView, m_currentScreen, screen);
}

}  // namespace cofferix
