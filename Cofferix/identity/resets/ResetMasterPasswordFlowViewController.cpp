/*
 * Hosts the reset's step screens and turns the view model's delegate calls into what the user
 * sees. The view model holds the step: the constructor registers as a delegate and asks for the
 * current state, and each step change that comes back builds a new screen over the same view model
 * and swaps it into the content view. Progress calls show or hide an overlay above it all, and
 * failures end in one-button alerts. The arrows report straight to the view model, which in turn
 * decides when they are enabled. Destruction unregisters and leaves the flow.
 */
#include "identity/resets/ResetMasterPasswordFlowViewController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "common/CommonError.h"
#include "identity/resets/RecoveryKeyUnlockViewController.h"
#include "identity/resets/ResetResources.h"
#include "identity/resets/ResetScreenModels.h"
#include "identity/screens/FlowNavigation.h"
#include "identity/screens/PasswordEntryViewController.h"
#include "shell/DialogPresenter.h"
#include "uikit/navigation/NavigationView.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/screens/ScreenBackground.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

ResetMasterPasswordFlowViewController::ResetMasterPasswordFlowViewController(
    ResetMasterPasswordViewModel& viewModel, ScreenCollaborators collaborators, QWidget* parent)
    : QWidget(parent),
      m_viewModel(viewModel),
      m_viewModelAlive(&viewModel),
      m_collaborators(std::move(collaborators)),
      m_contentView(new QWidget),
      m_navigationView(new QWidget),
      m_navigationViewWithButtons(makeFlowNavigationView()),
      m_progressView(new uikit::ProgressView(std::nullopt, false)) {
    loadResetScreenResources();
    setObjectName(QStringLiteral("resetMasterPasswordScreen"));
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_navigationView->setObjectName(QStringLiteral("navigationView"));
    m_progressView->setObjectName(QStringLiteral("progressView"));
    layOutFlow(*this, *m_navigationView, *m_navigationViewWithButtons, *m_contentView);
    m_progressView->setParent(this);
    // Hidden at once: it must not fade out over the first screen.
    m_progressView->setVisible(false);
    m_progressView->finishAnimation();

    // Registration comes before the broadcast below, because the first screen is built only when
    // resetPasswordFlowStepDidChange() arrives; in the other order the content view would stay
    // empty.
    m_viewModel.delegates().add(this);
    m_navigationViewWithButtons->setDelegate(&m_viewModel);
    m_viewModel.broadcastCurrentState();
}

ResetMasterPasswordFlowViewController::~ResetMasterPasswordFlowViewController() {
    // No swap follows here to say goodbye to the last screen, so it is told directly. The cast
    // gives null when there is no screen or when it is not a FlowStepScreen.
    if (auto* step = dynamic_cast<FlowStepScreen*>(m_currentScreen.data())) {
        step->willDisappear();
    }
    // m_viewModel is a plain reference and dangles once the view model is destroyed; the QPointer
    // turns null then, and both calls are skipped.
    if (m_viewModelAlive) {
        m_viewModel.delegates().remove(this);
        m_viewModel.leaveFlow();
    }
}

void ResetMasterPasswordFlowViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // In its own window the screens' buttons lead through the flow.
    m_navigationView->setHidden(m_viewModel.resetMasterPasswordFlowType() ==
                                ResetMasterPasswordFlowType::separateWindow);
    // The overlay is a direct child outside the layout, so its geometry is set by hand here, on
    // each resize and before it is shown.
    m_progressView->setGeometry(rect());
    m_progressView->raise();
}

void ResetMasterPasswordFlowViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    uikit::paintScreenBackground(painter, rect());
}

void ResetMasterPasswordFlowViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_progressView->setGeometry(rect());
}

void ResetMasterPasswordFlowViewController::resetPasswordFlowStepDidChange(
    ResetPasswordFlowStep step) {
    using Entry = ResetPasswordScreenModel::Entry;
    // Made without a parent and handed to swapStepScreen() below. A repeated call with the same
    // step still builds a new screen, so nothing may be kept only in the old one.
    QWidget* screen = nullptr;
    switch (step) {
        case ResetPasswordFlowStep::resetMasterPasswordScreen:
            screen = new RecoveryKeyUnlockViewController(m_viewModel, m_collaborators);
            break;
        case ResetPasswordFlowStep::createNewPasswordScreen:
            // The two password steps differ in the entry they edit; both write through to the one
            // view model, which compares the texts.
            screen = new CreatePasswordViewController(
                std::make_shared<ResetPasswordScreenModel>(m_viewModel, Entry::newPassword),
                m_collaborators);
            break;
        case ResetPasswordFlowStep::confirmNewPasswordScreen:
            screen = new ConfirmPasswordViewController(
                std::make_shared<ResetPasswordScreenModel>(m_viewModel, Entry::confirmation),
                m_collaborators);
            break;
    }
    swapStepScreen(*m_contentView, m_currentScreen, screen);
    // Keeps the overlay on top when a step changes while it is visible.
    m_progressView->raise();
}

void ResetMasterPasswordFlowViewController::updateNavigationButtons(bool backEnabled,
                                                                    bool forwardEnabled) {
    m_navigationViewWithButtons->backButton()->setEnabled(backEnabled);
    m_navigationViewWithButtons->forwardButton()->setEnabled(forwardEnabled);
}

void ResetMasterPasswordFlowViewController::showProgress() {
    m_progressView->setGeometry(rect());
    m_progressView->raise();
    m_progressView->setVisible(true);
}

void ResetMasterPasswordFlowViewController::hideProgress() {
    m_progressView->setVisible(false);
}

void ResetMasterPasswordFlowViewController::alert(const QString& title, const QString& subtitle) {
    // Without a dialog presenter the message is dropped and the flow goes on.
    if (!m_collaborators.dialogs) {
        return;
    }
    uikit::AlertInformationDataProviding content;
    content.title = title;
    content.subtitle = subtitle;
    content.firstButtonTitle = uikit::localizedString(QStringLiteral("close"));
    // The alert only informs, so its answer is ignored.
    m_collaborators.dialogs->showAlert(
        content, [](DialogPresenter::AlertButton) {}, this);
}

void ResetMasterPasswordFlowViewController::resetMasterPasswordDidFailedWithError(
    const CommonError&) {
    // The view model has logged the error.
    alert(uikit::localizedString(QStringLiteral("failed_to_save_keys_title")),
          uikit::localizedString(QStringLiteral("failed_to_save_keys_subtitle")));
}

void ResetMasterPasswordFlowViewController::showNoInternetAlert() {
    alert(uikit::localizedString(QStringLiteral("no_internet_title")),
          uikit::localizedString(QStringLiteral("no_internet_subtitle")));
}

void ResetMasterPasswordFlowViewController::retrieveUserDataOrIdentityDidFail() {
    alert(QStringLiteral("Retrieve User data or Identity did failed"), QString());
}

}  // namespace cofferix
