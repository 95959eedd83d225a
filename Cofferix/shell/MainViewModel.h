#pragma once

#include <QObject>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/MulticastDelegate.h"
#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/resets/ResetRecoveryKeyViewModel.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "organizations/screens/BusinessScreenDelegates.h"
#include "rx/DisposeBag.h"
#include "rx/Event.h"
#include "rx/Observable.h"
#include "shell/AccountStatePort.h"
#include "shell/MainViewModelDelegate.h"
#include "shell/inactivity/AppLockingProcessDelegate.h"
#include "shell/tray/TrayBarViewModelDelegate.h"

class CXSecretBytes;

namespace cofferix {

class InactivityServiceProtocol;
class KeyUnlockPort;
class LockServiceProtocol;
class LockersPort;
class LogoutServicePort;
class OSSystemServiceProtocol;

// The services and child view models the main view model works with. Only the account state is
// required; a step whose collaborator is absent is skipped.
struct MainViewModelCollaborators {
    std::shared_ptr<AccountStatePort> accountState;
    std::shared_ptr<InactivityServiceProtocol> inactivityService;
    std::shared_ptr<LockersPort> lockers;
    std::shared_ptr<LockServiceProtocol> appLock;
    std::shared_ptr<KeyUnlockPort> keyUnlock;
    std::shared_ptr<OSSystemServiceProtocol> osSystemService;
    std::shared_ptr<LogoutServicePort> logoutService;
    std::shared_ptr<MasterPasswordViewModel> masterPassword;
    std::shared_ptr<ResetMasterPasswordViewModel> resetMasterPassword;
    std::shared_ptr<ResetRecoveryKeyViewModel> resetRecoveryKey;
    // The launch's account services: the periodic refresh of the user record, whose first result
    // makes the account state ready and then runs the given closure; the feature document's
    // fetch; the core's account session (opening it again changes nothing).
    std::function<void(std::function<void()> firstResultHandled)> startUserRefresh;
    std::function<rx::Observable<rx::Unit>()> fetchFeatures;
    std::function<rx::Observable<rx::Unit>()> createCoreSession;
};

// The application's top-level view model: chooses the main window's screen and relays the events
// of its child view models and services to its delegates. Each public event method is called by
// the child view model or service that reports the event. GUI thread, except
// readOperationCallback. The lock request of the inactivity and screen-lock services, the
// master-password screen's delegate, the listener of the tray's requests and unlocks (all but
// the failure, which the popover shows), and of the two resets' ends.
class MainViewModel : public QObject,
                      public AppLockingProcessDelegate,
                      public MasterPasswordViewModelDelegate,
                      public TrayBarViewModelDelegate,
                      public ResetMasterPasswordViewModelDelegate,
                      public ResetRecoveryKeyViewModelDelegate,
                      public B2BAlertScreenViewModelDelegate,
                      public OrganizationOwnerSignupViewModelDelegate {
    Q_OBJECT
public:
    explicit MainViewModel(MainViewModelCollaborators collaborators, QObject* parent = nullptr);
    ~MainViewModel() override;

    MulticastDelegate<MainViewModelDelegate>& delegates() { return m_delegates; }
    MainViewModelState mainViewModelState() const { return m_mainViewModelState; }
    const AccountStatePort& accountState() const { return *m_collaborators.accountState; }
    LockersPort* lockers() const { return m_collaborators.lockers.get(); }
    InactivityServiceProtocol* inactivityService() const {
        return m_collaborators.inactivityService.get();
    }
    MasterPasswordViewModel* masterPasswordViewModel() const {
        return m_collaborators.masterPassword.get();
    }
    ResetMasterPasswordViewModel* resetMasterPasswordViewModel() const {
        return m_collaborators.resetMasterPassword.get();
    }
    ResetRecoveryKeyViewModel* resetRecoveryKeyViewModel() const {
        return m_collaborators.resetRecoveryKey.get();
    }

    // Calls `completion` with whether the feature configuration arrived, on the GUI thread;
    // without a feature fetch, with true on the next turn of the main loop.
    void startServices(std::function<void(bool)> completion);
    void determineMainViewModelState(const std::optional<QUrl>& defaultLockerURL);
    void restartAutolockTimer();
    void lockApplication();
    // Runs `finished` once the lock is done (at once when there is no lock service).
    void lockApplication(LockFinished finished) override;

    // Events of the sign-in screen.
    void signInFinished();
    void acknowledgementsRequested();
    // The unlock of the unlock screen, the tray and the reset flow.
    void unlocked(const CXSecretBytes& secretKey, const CXSecretBytes& password);
    // A new identity was saved: the invitations of a user who has some, otherwise the unlock with
    // its secret key and the main screen.
    void identityCreated(const CXSecretBytes& secretKey);
    // The master-password screen's view model; the password is dropped after the unlock.
    void didUnlock(const CXSecretBytes& secretKey, const CXSecretBytes& password) override;
    void showUnlockError(const uikit::WrongPasswordAlertContent&) override {}
    void forgotPassword() override;
    void unlockAnimationDidFinish() override;
    // Events of the tray.
    void trayDidRequestLogOut(ActionSelectedFrom origin) override;
    void trayDidRequestOpenApplication() override;
    void trayDidRequestSignIn() override;
    void trayDidUnlock(const CXSecretBytes& secretKey, const CXSecretBytes& password) override;
    void trayDidRequestMasterPasswordReset() override;
    // The resets' openers: the master-password reset in its own window (the preferences'), the
    // recovery-key reset's window.
    void openResetMasterPasswordWindow();
    void openResetRecoveryKey();
    // The resets' ends.
    void resetMasterPasswordDidCancel() override;
    void resetMasterPasswordDidFinish(const CXSecretBytes& secretKey, const CXSecretBytes& password,
                                      ResetMasterPasswordFlowType type) override;
    void flowDidFinish() override;
    // The business alert's and the owner screen's log-out: through the logout service, which
    // asks first while lockers sync; the program keeps running.
    void logOut() override;
    // The logout service finished a logout.
    void loggedOut();
    // The locker list changed a locker's mount or sync state.
    void lockerStatesChanged();

    // The read-operation handler: called before every file read, on the file system's serving
    // threads, through LockerFSProxy, whose delegate this view model is while it lives.
    static void readOperationCallback();

private:
    MainViewModelState decideState(const std::optional<QUrl>& defaultLockerURL);
    void setState(MainViewModelState state);
    void openCoreSession();
    void accountRefreshed();
    void showModalReset();
    void publishActivitySink();

    MainViewModelCollaborators m_collaborators;
    MulticastDelegate<MainViewModelDelegate> m_delegates;
    MainViewModelState m_mainViewModelState = MainViewModelState::initial;
    // The unlock screen was chosen before the launch refresh of the user record ended: its
    // result may show that the user must sign in again.
    bool m_decidedBeforeRefresh = false;
    rx::DisposeBag m_disposeBag;
};

}  // namespace cofferix
