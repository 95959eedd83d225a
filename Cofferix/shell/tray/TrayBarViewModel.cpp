/*
 * Runs the master password unlock and broadcasts its outcome, along with the user's other tray
 * requests, to the registered delegates. An unlock goes through the injected operation, returns to
 * the main scheduler and ends in either trayDidUnlock or trayDidFailToUnlock. The remaining
 * requests reach the delegates synchronously, inside the call.
 */
#include "shell/tray/TrayBarViewModel.h"

#include <QPointer>

#include "cxinterface/CXSecretBytes.h"
#include "rx/Scheduler.h"
#include "shell/InactivityServiceProtocol.h"
#include "uikit/alerts/WrongPasswordAlertContent.h"

namespace cofferix {

TrayBarViewModel::TrayBarViewModel(TrayUnlockOperation unlockService,
                                   std::shared_ptr<InactivityServiceProtocol> inactivityService,
                                   QObject* parent)
    : QObject(parent),
      m_unlockService(std::move(unlockService)),
      m_inactivityService(std::move(inactivityService)) {}

TrayBarViewModel::~TrayBarViewModel() = default;

void TrayBarViewModel::unlock(const CXSecretBytes& password) {
    // A missing service becomes a failed observable, so delegates hear of it through the same
    // trayDidFailToUnlock as a wrong password.
    rx::Observable<CXSecretBytes> unlocking =
        m_unlockService ? m_unlockService(password)
                        : rx::Observable<CXSecretBytes>::error(
                              std::make_exception_ptr(TrayUnlockUnavailable()));
    QPointer<TrayBarViewModel> self(this);
    unlocking.observeOn(rx::MainScheduler())
        .subscribe(
            [self, password](const CXSecretBytes& secretKey) {
                if (!self) {
                    return;
                }
                self->m_delegates.invoke([&](TrayBarViewModelDelegate& delegate) {
                    delegate.trayDidUnlock(secretKey, password);
                });
            },
            [self](rx::Error error) {
                if (!self) {
                    return;
                }
                const uikit::WrongPasswordAlertContent alert =
                    uikit::makeWrongPasswordAlert(std::move(error), false);
                self->m_delegates.invoke([&](TrayBarViewModelDelegate& delegate) {
                    delegate.trayDidFailToUnlock(alert);
                });
            })
        .disposed(m_disposeBag);
}

void TrayBarViewModel::submitPassword(const CXSecretBytes& password) {
    unlock(password);
    // Runs without waiting for the unlock result, so a wrong password restarts the countdown too.
    if (m_inactivityService) {
        m_inactivityService->restartAutolockTimer();
    }
}

void TrayBarViewModel::logOut(ActionSelectedFrom origin) {
    m_delegates.invoke(
        [origin](TrayBarViewModelDelegate& delegate) { delegate.trayDidRequestLogOut(origin); });
}

void TrayBarViewModel::forgotMasterPassword() {
    m_delegates.invoke(
        [](TrayBarViewModelDelegate& delegate) { delegate.trayDidRequestMasterPasswordReset(); });
}

void TrayBarViewModel::requestOpenApplication() {
    m_delegates.invoke(
        [](TrayBarViewModelDelegate& delegate) { delegate.trayDidRequestOpenApplication(); });
}

void TrayBarViewModel::requestSignIn() {
    m_delegates.invoke([](TrayBarViewModelDelegate& delegate) { delegate.trayDidRequestSignIn(); });
}

}  // namespace cofferix
