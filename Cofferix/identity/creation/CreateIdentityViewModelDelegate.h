#pragma once

#include "identity/creation/IdentityCreationFlowStep.h"

class CXSecretBytes;

namespace cofferix {

// The observers of the identity-creation view model: the flow controller, its screens and the
// main view model. Every requirement does nothing unless overridden. GUI thread.
class CreateIdentityViewModelDelegate {
public:
    virtual ~CreateIdentityViewModelDelegate() = default;
    virtual void identityCreationStepChanged(IdentityCreationFlowStep /*step*/) {}
    virtual void navigationButtonsChanged(bool /*backEnabled*/, bool /*forwardEnabled*/) {}
    virtual void passwordContinueEnabledChanged(bool /*enabled*/) {}
    virtual void confirmationContinueEnabledChanged(bool /*enabled*/) {}
    // The saved identity's clear secret key; it does not outlive the call unless copied.
    virtual void identityCreated(const CXSecretBytes& /*secretKey*/) {}
    virtual void identitySaveFailed() {}
    virtual void identityGenerationFailed() {}
    virtual void identitySaveStarted() {}
    virtual void identitySaveFinished() {}
    virtual void identitySaveOffline() {}
};

}  // namespace cofferix
