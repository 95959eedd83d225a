#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <stdexcept>

#include "foundation/MulticastDelegate.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "shell/tray/TrayBarViewModelDelegate.h"

class CXSecretBytes;

namespace cofferix {

class InactivityServiceProtocol;

// Unlocks the user's key with the master password; yields the secret key or fails.
using TrayUnlockOperation = std::function<rx::Observable<CXSecretBytes>(const CXSecretBytes&)>;

// The failure of an unlock while no unlock service is there.
class TrayUnlockUnavailable : public std::runtime_error {
public:
    TrayUnlockUnavailable() : std::runtime_error("no unlock service") {}
};

// The logic behind the tray's popover: unlocks with the typed master password and passes the
// user's requests on to its delegates (the main view model and the popover). GUI thread.
class TrayBarViewModel : public QObject {
    Q_OBJECT
public:
    // Either service may be absent: then an unlock fails, and no timer is restarted.
    TrayBarViewModel(TrayUnlockOperation unlockService,
                     std::shared_ptr<InactivityServiceProtocol> inactivityService,
                     QObject* parent = nullptr);
    ~TrayBarViewModel() override;

    MulticastDelegate<TrayBarViewModelDelegate>& delegates() { return m_delegates; }

    // The result arrives later on the main queue and goes to the delegates registered then.
    void unlock(const CXSecretBytes& password);
    // The popover's submit: the unlock, then the lock countdown begins anew.
    void submitPassword(const CXSecretBytes& password);
    void logOut(ActionSelectedFrom origin);
    void forgotMasterPassword();
    void requestOpenApplication();
    void requestSignIn();

private:
    TrayUnlockOperation m_unlockService;
    std::shared_ptr<InactivityServiceProtocol> m_inactivityService;
    MulticastDelegate<TrayBarViewModelDelegate> m_delegates;
    rx::DisposeBag m_disposeBag;
};

}  // namespace cofferix
