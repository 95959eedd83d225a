#include "identity/creation/CreateIdentityFlowViewController.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "identity/creation/CreateIdentityScreenModels.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "identity/screens/PasswordEntryViewController.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "uikit/navigation/NavigationView.h"
#include "uikit/screens/ScreenBackground.h"

namespace cofferix {

namespace {

QPushButton* navigationButton(const QString& objectName, QStyle::StandardPixmap icon) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setIcon(button->style()->standardIcon(icon));
    button->setEnabled(false);
    return button;
}

}  // namespace

CreateIdentityFlowViewController::CreateIdentityFlowViewController(
    CreateIdentityViewModel& viewModel, ScreenCollaborators collaborators,
    std::function<void(const QString&)> sendFirstAppStart, QWidget* parent)
    : QWidget(parent),
      m_viewModel(viewModel),
      m_collaborators(std::move(collaborators)),
      m_contentView(new QWidget),
      m_navigationView(new QWidget),
      m_navigationViewWithButtons(new uikit::NavigationView(
          navigationButton(QStringLiteral("toolbarBack"), QStyle::SP_ArrowBack),
          navigationButton(QStringLiteral("toolbarForward"), QStyle::SP_ArrowForward),
          uikit::NavigationViewLocation::other)) {
    setObjectName(QStringLiteral("createIdentityScreen"));
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_navigationView->setObjectName(QStringLiteral("navigationView"));
    m_navigationView->setFixedHeight(28);
    auto* navigation = new QHBoxLayout(m_navigationView);
    navigation->setContentsMargins(12, 4, 12, 4);
    navigation->addWidget(m_navigationViewWithButtons);
    auto* content = new QVBoxLayout(m_contentView);
    content->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_navigationView);
    layout->addWidget(m_contentView, 1);

    m_viewModel.delegates().add(this);
    m_viewModel.broadcastCurrentState();
    m_navigationViewWithButtons->setDelegate(&m_viewModel);
    if (sendFirstAppStart) {
        sendFirstAppStart(QStringLiteral("firstAppStart"));
    }
}

CreateIdentityFlowViewController::~CreateIdentityFlowViewController() {
    m_viewModel.delegates().remove(this);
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
    m_navigationViewWithButtons->backButton()->setEnabled(backEnabled);
    m_navigationViewWithButtons->forwardButton()->setEnabled(forwardEnabled);
}

void CreateIdentityFlowViewController::showStepScreen(QWidget* screen) {
    // The old screen may be the caller (its own button moved the step): it leaves its model now
    // and is deleted once the event loop is back.
    if (QWidget* old = m_currentScreen.data()) {
        if (auto* step = dynamic_cast<FlowStepScreen*>(old)) {
            step->willDisappear();
        }
        m_contentView->layout()->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_currentScreen = screen;
    m_contentView->layout()->addWidget(screen);
    screen->show();
}

}  // namespace cofferix
