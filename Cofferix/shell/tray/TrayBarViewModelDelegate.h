#pragma once

#include "common/analytics/EventLabels.h"

class CXSecretBytes;

namespace uikit {
struct WrongPasswordAlertContent;
}

namespace cofferix {

// The tray's requests and unlock results. Every operation does nothing unless a listener
// overrides it. Listeners must also be QObjects (held weakly).
class TrayBarViewModelDelegate {
public:
    virtual ~TrayBarViewModelDelegate() = default;

    virtual void trayDidRequestLogOut(ActionSelectedFrom /*origin*/) {}
    virtual void trayDidRequestOpenApplication() {}
    virtual void trayDidRequestSignIn() {}
    virtual void trayDidUnlock(const CXSecretBytes& /*secretKey*/,
                               const CXSecretBytes& /*password*/) {}
    // The incorrect-password alert to show, without its forgot button.
    virtual void trayDidFailToUnlock(const uikit::WrongPasswordAlertContent& /*alert*/) {}
    virtual void trayDidRequestMasterPasswordReset() {}
};

}  // namespace cofferix
