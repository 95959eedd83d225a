#pragma once

#include "shell/MainViewModelState.h"

class CXSecretBytes;

namespace cofferix {

// The screens' view models and the Dropbox records belong to their own areas.
class LoginViewModel;
class MasterPasswordViewModel;
class ResetMasterPasswordViewModel;
class ResetRecoveryKeyViewModel;
class MigrationFlowViewModel;
struct DropboxFlowParameters;
struct DropboxServiceError;

// What presentUnlockScreen asks for.
struct UnlockScreenChoice {
    enum class Kind { masterPassword, mainContent, noChange };
    Kind kind = Kind::noChange;
    MasterPasswordViewModel* masterPassword = nullptr;  // with masterPassword
};

// The listeners of the main view model: the main window and the application delegate. Every
// requirement does nothing unless overridden. Called on the GUI thread.
class MainViewModelDelegate {
public:
    virtual ~MainViewModelDelegate() = default;

    virtual void didChangeState(MainViewModelState) {}
    virtual void openDropboxFlow(const DropboxFlowParameters&) {}
    virtual void showDropboxError(const DropboxServiceError&) {}
    virtual void didFinishMasterPasswordUnlock() {}
    virtual void showResetMasterPassword(ResetMasterPasswordViewModel*) {}
    virtual void closeResetMasterPassword(MasterPasswordViewModel*) {}
    virtual void didResetMasterPassword(bool /*inSeparateWindow*/) {}
    virtual void didCompleteUnlock() {}
    virtual void showResetRecoveryKey(ResetRecoveryKeyViewModel*) {}
    virtual void didFinishRecoveryKeyReset(bool) {}
    virtual void showLockerMigration(MigrationFlowViewModel*, const CXSecretBytes& /*secretKey*/,
                                     const CXSecretBytes& /*password*/, bool /*restart*/) {}
    virtual void presentUnlockScreen(const UnlockScreenChoice&) {}
    // (The twelfth requirement is never sent and has no member.)
    virtual void didLogOut() {}
    virtual void showLogIn(LoginViewModel*) {}
    virtual void showSignUp(LoginViewModel*) {}
    virtual void openMainWindow() {}
    virtual void showResetMasterPasswordWindow(ResetMasterPasswordViewModel*) {}
    virtual void didLockApplication() {}
};

}  // namespace cofferix
