#include "shell/MainViewModel.h"

#include <QDebug>
#include <QPointer>
#include <utility>

#include "dispatch/MainQueue.h"
#include "lockers/runtime/LockerFSProxy.h"
#include "rx/Scheduler.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/KeyUnlockPort.h"
#include "shell/LockServiceProtocol.h"
#include "shell/LockersPort.h"
#include "shell/inactivity/OSSystemServiceProtocol.h"
#include "shell/integrations/LogoutServicePort.h"

namespace cofferix {

MainViewModel::MainViewModel(MainViewModelCollaborators collaborators, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)) {
    Q_ASSERT(m_collaborators.accountState);
    publishActivitySink();
    lockerStatesChanged();
    if (m_collaborators.inactivityService) {
        m_collaborators.inactivityService->setAppLockingDelegate(this);
    }
    if (m_collaborators.osSystemService) {
        m_collaborators.osSystemService->setAppLockingDelegate(this);
    }
    if (m_collaborators.masterPassword) {
        m_collaborators.masterPassword->delegates().add(this);
    }
    if (m_collaborators.resetMasterPassword) {
        m_collaborators.resetMasterPassword->delegates().add(this);
    }
    if (m_collaborators.resetRecoveryKey) {
        m_collaborators.resetRecoveryKey->delegates().add(this);
    }
}

MainViewModel::~MainViewModel() {
    if (m_collaborators.inactivityService) {
        m_collaborators.inactivityService->setAppLockingDelegate(nullptr);
    }
    if (m_collaborators.osSystemService) {
        m_collaborators.osSystemService->setAppLockingDelegate(nullptr);
    }
    // Before the inactivity service can go: reading threads must stop reaching its flag.
    std::atomic<bool>* mine =
        m_collaborators.inactivityService
            ? &m_collaborators.inactivityService->inputOutputOperationPerformed()
            : nullptr;
    LockerFSProxy::shared().withdrawDelegate(mine);
}

void MainViewModel::publishActivitySink() {
    LockerFSProxy::shared().setDelegate(
        m_collaborators.inactivityService
            ? &m_collaborators.inactivityService->inputOutputOperationPerformed()
            : nullptr);
}

void MainViewModel::readOperationCallback() {
    LockerFSProxy::shared().readOperationPerformed();
}

void MainViewModel::lockerStatesChanged() {
    bool syncing = false;
    if (m_collaborators.lockers) {
        for (const LockerStatus& locker : m_collaborators.lockers->userLockers()) {
            syncing = syncing || locker.sync == LockerStatus::Sync::syncing;
        }
    }
    LockerFSProxy::shared().setAnyLockerSyncing(syncing);
}

void MainViewModel::startServices(std::function<void(bool)> completion) {
    QPointer<MainViewModel> self(this);
    if (m_collaborators.startUserRefresh) {
        m_collaborators.startUserRefresh([self] {
            if (self) {
                self->accountRefreshed();
            }
        });
    }
    if (m_collaborators.fetchFeatures) {
        auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
        const auto answer = [self, shared](bool arrived) {
            if (self && *shared) {
                std::exchange(*shared, {})(arrived);
            }
        };
        m_collaborators.fetchFeatures()
            .observeOn(rx::MainScheduler())
            .subscribe([answer](const rx::Unit&) { answer(true); },
                       [answer](rx::Error) { answer(false); })
            .disposed(m_disposeBag);
    } else {
        dispatch::main().async([self, completion = std::move(completion)] {
            if (self && completion) {
                completion(true);
            }
        });
    }
    if (m_collaborators.keyUnlock) {
        m_collaborators.keyUnlock->removeCachedPrivateData();
    }
    if (m_collaborators.osSystemService) {
        m_collaborators.osSystemService->startObserving();
    }
}

void MainViewModel::determineMainViewModelState(const std::optional<QUrl>& defaultLockerURL) {
    const MainViewModelState state = decideState(defaultLockerURL);
    m_decidedBeforeRefresh = state == MainViewModelState::showMasterPasswordScreen;
    if (m_decidedBeforeRefresh && m_collaborators.fetchFeatures) {
        m_collaborators.fetchFeatures().subscribe({}, [](rx::Error) {}).disposed(m_disposeBag);
    }
    // The refresh can end before the window asks: the unlock needs the session all the same.
    if (state == MainViewModelState::showMasterPasswordScreen ||
        state == MainViewModelState::userIsLoggedInAndHasKeys) {
        openCoreSession();
    }
    setState(state);
}

MainViewModelState MainViewModel::decideState(const std::optional<QUrl>& defaultLockerURL) {
    const AccountStatePort& account = *m_collaborators.accountState;
    const bool ready = account.appIsReady();
    const bool hasKeys = account.userHasKeys();
    const bool signedIn = account.isSignedIn();
    const auto loggedOut = [&] {
        if (defaultLockerURL) {
            m_collaborators.accountState->saveDefaultLockerURL(
                defaultLockerURL->toString(QUrl::FullyEncoded));
        }
        return MainViewModelState::userIsLoggedOut;
    };
    if (account.hasCurrentUser() && account.isBusinessUser() &&
        !account.businessAccountsEnabled()) {
        return MainViewModelState::showB2bAlertScreen;
    }
    if (hasKeys && !ready) {
        return MainViewModelState::showMasterPasswordScreen;
    }
    if (!hasKeys) {
        return !signedIn                ? loggedOut()
               : account.hasAdminRole() ? MainViewModelState::showOrganizationOwnerSignupScreen
                                        : MainViewModelState::showCreateIdentity;
    }
    return signedIn && account.isVerified() ? MainViewModelState::userIsLoggedInAndHasKeys
                                            : loggedOut();
}

void MainViewModel::openCoreSession() {
    if (!m_collaborators.createCoreSession) {
        return;
    }
    // No error handler of its own: a failed session shows when the unlock sets up the identity.
    m_collaborators.createCoreSession()
        .subscribe([](const rx::Unit&) {}, [](rx::Error) {})
        .disposed(m_disposeBag);
}

void MainViewModel::accountRefreshed() {
    if (!m_decidedBeforeRefresh ||
        m_mainViewModelState != MainViewModelState::showMasterPasswordScreen) {
        return;
    }
    // A user the service no longer accepts signs in again instead of unlocking.
    const MainViewModelState state = decideState(std::nullopt);
    if (state != MainViewModelState::showMasterPasswordScreen &&
        state != MainViewModelState::userIsLoggedInAndHasKeys) {
        setState(state);
    }
}

void MainViewModel::setState(MainViewModelState state) {
    m_mainViewModelState = state;
    qDebug().noquote() << "MainViewModel state: " + toString(state);
    m_delegates.invoke(
        [state](MainViewModelDelegate& delegate) { delegate.didChangeState(state); });
}

void MainViewModel::signInFinished() {
    determineMainViewModelState(std::nullopt);
    if (m_collaborators.inactivityService) {
        m_collaborators.inactivityService->startAutolockTimer();
    }
}

void MainViewModel::acknowledgementsRequested() {
    m_delegates.invoke([](MainViewModelDelegate& delegate) {
        delegate.didChangeState(MainViewModelState::showAcknowledgements);
    });
}

void MainViewModel::unlocked(const CXSecretBytes& secretKey, const CXSecretBytes& password) {
    m_decidedBeforeRefresh = false;
    const AccountStatePort& account = *m_collaborators.accountState;
    if (account.hasPendingInvitations()) {
        setState(MainViewModelState::showOrganizationInviteScreen);
        return;
    }
    const auto migrate = [&](bool restart) {
        m_delegates.invoke([&](MainViewModelDelegate& delegate) {
            delegate.showLockerMigration(nullptr, secretKey, password, restart);
        });
    };
    if (account.hasCurrentUser() && !account.hasIdentity()) {
        migrate(false);
        return;
    }
    if (account.userStartedMigrationFlow()) {
        if (!account.hasFolderItems()) {
            migrate(true);
        }
        return;
    }
    if (KeyUnlockPort* keyUnlock = m_collaborators.keyUnlock.get()) {
        if (!keyUnlock->storageObserverStarted()) {
            keyUnlock->startStorageObserver();
        }
        keyUnlock->handleKeyUnlock(secretKey);
    }
}

void MainViewModel::logOut() {
    trayDidRequestLogOut(ActionSelectedFrom::mainApp);
}

void MainViewModel::trayDidRequestLogOut(ActionSelectedFrom origin) {
    if (m_collaborators.logoutService) {
        m_collaborators.logoutService->logout(origin);
    }
}

void MainViewModel::identityCreated(const CXSecretBytes& secretKey) {
    if (m_collaborators.accountState->hasPendingInvitations()) {
        setState(MainViewModelState::showOrganizationInviteScreen);
        return;
    }
    if (KeyUnlockPort* keyUnlock = m_collaborators.keyUnlock.get()) {
        keyUnlock->handleKeyUnlock(secretKey);
    }
    // The key is handed over: the window shows its main content, no unlock screen.
    m_delegates.invoke([](MainViewModelDelegate& delegate) { delegate.didCompleteUnlock(); });
}

void MainViewModel::didUnlock(const CXSecretBytes& secretKey, const CXSecretBytes& password) {
    unlocked(secretKey, password);
}

void MainViewModel::forgotPassword() {
    showModalReset();
}

void MainViewModel::showModalReset() {
    ResetMasterPasswordViewModel* reset = m_collaborators.resetMasterPassword.get();
    if (reset) {
        reset->setResetMasterPasswordFlowType(ResetMasterPasswordFlowType::modal);
    }
    m_delegates.invoke(
        [reset](MainViewModelDelegate& delegate) { delegate.showResetMasterPassword(reset); });
}

void MainViewModel::openResetMasterPasswordWindow() {
    ResetMasterPasswordViewModel* reset = m_collaborators.resetMasterPassword.get();
    if (!reset) {
        return;
    }
    reset->setResetMasterPasswordFlowType(ResetMasterPasswordFlowType::separateWindow);
    m_delegates.invoke([reset](MainViewModelDelegate& delegate) {
        delegate.showResetMasterPasswordWindow(reset);
    });
}

void MainViewModel::openResetRecoveryKey() {
    ResetRecoveryKeyViewModel* reset = m_collaborators.resetRecoveryKey.get();
    if (!reset) {
        return;
    }
    m_delegates.invoke(
        [reset](MainViewModelDelegate& delegate) { delegate.showResetRecoveryKey(reset); });
}

void MainViewModel::resetMasterPasswordDidCancel() {
    QPointer<MainViewModel> self(this);
    dispatch::main().async([self] {
        if (self) {
            MasterPasswordViewModel* unlock = self->m_collaborators.masterPassword.get();
            self->m_delegates.invoke([unlock](MainViewModelDelegate& delegate) {
                delegate.closeResetMasterPassword(unlock);
            });
        }
    });
}

void MainViewModel::resetMasterPasswordDidFinish(const CXSecretBytes& secretKey,
                                                 const CXSecretBytes& password,
                                                 ResetMasterPasswordFlowType type) {
    unlocked(secretKey, password);
    const bool separate = type == ResetMasterPasswordFlowType::separateWindow;
    m_delegates.invoke(
        [separate](MainViewModelDelegate& delegate) { delegate.didResetMasterPassword(separate); });
}

void MainViewModel::flowDidFinish() {
    m_delegates.invoke(
        [](MainViewModelDelegate& delegate) { delegate.didFinishRecoveryKeyReset(true); });
}

void MainViewModel::unlockAnimationDidFinish() {
    m_delegates.invoke(
        [](MainViewModelDelegate& delegate) { delegate.didFinishMasterPasswordUnlock(); });
}

void MainViewModel::trayDidRequestOpenApplication() {
    m_delegates.invoke([](MainViewModelDelegate& delegate) { delegate.openMainWindow(); });
}

void MainViewModel::trayDidRequestSignIn() {
    m_mainViewModelState = MainViewModelState::userIsLoggedOut;
    m_delegates.invoke([](MainViewModelDelegate& delegate) {
        delegate.didChangeState(MainViewModelState::userIsLoggedOut);
    });
}

void MainViewModel::trayDidUnlock(const CXSecretBytes& secretKey, const CXSecretBytes& password) {
    unlocked(secretKey, password);
}

// As from the unlock screen.
void MainViewModel::trayDidRequestMasterPasswordReset() {
    showModalReset();
}

void MainViewModel::loggedOut() {
    if (m_collaborators.inactivityService) {
        m_collaborators.inactivityService->clearAutolockTimer();
    }
    QPointer<MainViewModel> self(this);
    dispatch::main().async([self] {
        if (self) {
            self->m_delegates.invoke([](MainViewModelDelegate& delegate) { delegate.didLogOut(); });
        }
    });
}

void MainViewModel::restartAutolockTimer() {
    if (m_collaborators.inactivityService) {
        m_collaborators.inactivityService->restartAutolockTimer();
    }
}

void MainViewModel::lockApplication() {
    lockApplication(LockFinished());
}

void MainViewModel::lockApplication(LockFinished finished) {
    if (!m_collaborators.appLock) {
        if (finished) {
            finished();
        }
        return;
    }
    QPointer<MainViewModel> self(this);
    m_collaborators.appLock->lock()
        .observeOn(rx::MainScheduler())
        .subscribe([self, finished = std::move(finished)](const rx::Unit&) {
            if (finished) {
                finished();
            }
            if (!self) {
                return;
            }
            self->m_mainViewModelState = MainViewModelState::showMasterPasswordScreen;
            self->m_delegates.invoke([](MainViewModelDelegate& delegate) {
                delegate.presentUnlockScreen({UnlockScreenChoice::Kind::noChange, nullptr});
                delegate.didChangeState(MainViewModelState::showMasterPasswordScreen);
                delegate.didLockApplication();
            });
        })
        .disposed(m_disposeBag);
}

}  // namespace cofferix
