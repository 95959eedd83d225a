#include "shell/ScreenFactory.h"

#include <QHBoxLayout>

#include "analytics/Tracker.h"
#include "forceupdate/ForceUpdateViewController.h"
#include "foundation/AppDependencies.h"
#include "identity/creation/ApplicationCreateIdentity.h"
#include "identity/resets/ApplicationResets.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"
#include "identity/unlock/screen/MasterPasswordViewController.h"
#include "organizations/screens/BusinessScreens.h"
#include "shell/DialogPresenter.h"
#include "shell/integrations/CrashReporter.h"
#include "uikit/screens/CallToActionViewController.h"
#include "uikit/screens/SpinnerViewController.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"

namespace cofferix {

namespace {

class PlaceholderContent final : public uikit::CallToActionViewModel {
public:
    explicit PlaceholderContent(QString buttonKey) : m_buttonKey(std::move(buttonKey)) {}

    Items items() const override {
        QList<uikit::CallToActionViewItem> central{
            uikit::CallToActionViewItem::makeCenteredTitleLabel(QStringLiteral("Cofferix"))};
        if (!m_buttonKey.isEmpty()) {
            uikit::CallToActionViewItem row = uikit::CallToActionViewItem::makeButtonsRow(
                {{uikit::localizedString(m_buttonKey), uikit::LockerButtonDTO::primary(), 32, {}}},
                200);
            for (QWidget* view : row.views) {
                for (QWidget* button : view->findChildren<QWidget*>()) {
                    button->setEnabled(false);
                }
            }
            central.append(row);
        }
        return {central, std::nullopt};
    }

private:
    QString m_buttonKey;
};

}  // namespace

QWidget* ScreenFactory::placeholder(const QString& objectName, const QString& buttonKey) {
    auto* screen =
        new uikit::CallToActionViewController(std::make_shared<PlaceholderContent>(buttonKey));
    screen->setObjectName(objectName);
    return screen;
}

void ScreenFactory::setSignIn(LoginViewModel* viewModel,
                              SigningViewController::Collaborators collaborators) {
    m_loginViewModel = viewModel;
    m_signInCollaborators = std::move(collaborators);
}

QWidget* ScreenFactory::makeSignedOutScreen() {
    if (m_loginViewModel) {
        return new SigningViewController(*m_loginViewModel, m_signInCollaborators);
    }
    // A factory of another purpose (the updater's) shows no sign-in.
    return placeholder(QStringLiteral("signedOutScreen"), QStringLiteral("log_in_item"));
}
QWidget* ScreenFactory::makeB2bAlertScreen(const User& user,
                                           B2BAlertScreenViewModelDelegate* delegate) {
    auto viewModel = std::make_shared<B2BAlertScreenViewModel>(user);
    viewModel->delegate = delegate;
    auto* screen = new uikit::CallToActionViewController(viewModel);
    screen->setObjectName(QStringLiteral("b2bAlertScreen"));
    return screen;
}
QWidget* ScreenFactory::makeCreateIdentityScreen() {
    return makeCreateIdentityFlow(&CrashReportNotifier::leaveClickBreadcrumb);
}
QWidget* ScreenFactory::makeOrganizationOwnerSignupScreen(
    OrganizationOwnerSignupViewModelDelegate* delegate) {
    auto viewModel = std::make_shared<OrganizationOwnerSignupViewModel>();
    viewModel->delegate = delegate;
    auto* screen = new uikit::CallToActionViewController(viewModel);
    screen->setObjectName(QStringLiteral("organizationOwnerSignupScreen"));
    return screen;
}
QWidget* ScreenFactory::makeOrganizationInviteScreen() {
    return placeholder(QStringLiteral("organizationInviteScreen"));
}
QWidget* ScreenFactory::makeMasterPasswordOverlay(MasterPasswordViewModel* viewModel) {
    if (!viewModel) {
        return placeholder(QStringLiteral("masterPasswordOverlay"));
    }
    return new MasterPasswordViewController(
        *viewModel, {dependencyResolver().resolve<DialogPresenter>(),
                     dependencyResolver().resolveIfRegistered<UserLockersHandlerProtocol>(),
                     &Tracker::trackEvent, &CrashReportNotifier::leaveClickBreadcrumb});
}

QWidget* ScreenFactory::makeResetMasterPasswordOverlay(ResetMasterPasswordViewModel& viewModel) {
    return makeResetMasterPasswordFlow(viewModel, &CrashReportNotifier::leaveClickBreadcrumb);
}

QWidget* ScreenFactory::makeResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel) {
    return cofferix::makeResetMasterPasswordWindow(viewModel,
                                                   &CrashReportNotifier::leaveClickBreadcrumb);
}

QWidget* ScreenFactory::makeResetRecoveryKeyWindow(ResetRecoveryKeyViewModel& viewModel) {
    return cofferix::makeResetRecoveryKeyWindow(viewModel,
                                                &CrashReportNotifier::leaveClickBreadcrumb);
}

QWidget* ScreenFactory::makeSplitView() {
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("splitView"));
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeLeftSidebar());
    layout->addWidget(placeholder(QStringLiteral("centerScene")), 1);
    return pane;
}

QWidget* ScreenFactory::makeLeftSidebar() {
    if (m_makeLeftSidebar) {
        return m_makeLeftSidebar();
    }
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("leftSidebar"));
    sidebar->setFixedWidth(240);
    return sidebar;
}

QWidget* ScreenFactory::makeSpinnerOverlay() {
    auto* spinner = new uikit::SpinnerViewController;
    spinner->setObjectName(QStringLiteral("spinnerOverlay"));
    return spinner;
}

ForceUpdateViewController* ScreenFactory::makeForceUpdateScreen() {
    return new ForceUpdateViewController;
}

}  // namespace cofferix
