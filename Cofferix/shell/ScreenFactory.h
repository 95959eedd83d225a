#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "account/records/User.h"
#include "organizations/screens/BusinessScreenDelegates.h"
#include "signin/SigningViewController.h"

class QWidget;

namespace cofferix {

class ForceUpdateViewController;
class LoginViewModel;
class MasterPasswordViewModel;
class ResetMasterPasswordViewModel;
class ResetRecoveryKeyViewModel;

// Makes every content screen and overlay of the main window, one function per state or overlay.
// Until a screen's own area exists it answers a placeholder call-to-action screen titled
// "Cofferix". Each returned widget is new and unparented; the caller owns it.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;

    // The one sign-in view model, which outlives every screen made; the signed-out screen is the
    // sign-in screen over it.
    void setSignIn(LoginViewModel* viewModel, SigningViewController::Collaborators collaborators);

    // Content screens.
    virtual QWidget* makeSignedOutScreen();
    // The business alert for the stored user; `delegate` logs out.
    virtual QWidget* makeB2bAlertScreen(const User& user,
                                        B2BAlertScreenViewModelDelegate* delegate);
    virtual QWidget* makeCreateIdentityScreen();
    virtual QWidget* makeOrganizationOwnerSignupScreen(
        OrganizationOwnerSignupViewModelDelegate* delegate);
    virtual QWidget* makeOrganizationInviteScreen();
    // The three panes; the left area comes from makeLeftSidebar().
    virtual QWidget* makeSplitView();
    // The left area: what setLeftSidebar() makes, else an empty one.
    virtual QWidget* makeLeftSidebar();
    void setLeftSidebar(std::function<QWidget*()> make) { m_makeLeftSidebar = std::move(make); }

    // Overlays.
    virtual QWidget* makeSpinnerOverlay();
    // The unlock screen over the main view model's view model, which outlives it; a placeholder
    // without one.
    virtual QWidget* makeMasterPasswordOverlay(MasterPasswordViewModel* viewModel);

    // The master-password reset in the main window in place of the unlock screen, over the view
    // model, which outlives it.
    virtual QWidget* makeResetMasterPasswordOverlay(ResetMasterPasswordViewModel& viewModel);

    // Windows of their own, deleted when closed; their view models outlive them.
    virtual QWidget* makeResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel);
    virtual QWidget* makeResetRecoveryKeyWindow(ResetRecoveryKeyViewModel& viewModel);

    // The forced-update screen, with its own view model.
    virtual ForceUpdateViewController* makeForceUpdateScreen();

protected:
    LoginViewModel* m_loginViewModel = nullptr;
    SigningViewController::Collaborators m_signInCollaborators;
    std::function<QWidget*()> m_makeLeftSidebar;

    static QWidget* placeholder(const QString& objectName, const QString& buttonKey = {});
};

}  // namespace cofferix
