/*
 * Numbers the identity-creation steps from 0, in the order they are walked.
 */
#pragma once

namespace cofferix {

enum class IdentityCreationFlowStep {
    createMasterPasswordScreen,
    confirmPasswordScreen,
    recoveryPresentation
};

}  // namespace cofferix
