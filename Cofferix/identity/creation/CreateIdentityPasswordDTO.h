#pragma once

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// The texts and the acknowledgement of the identity-creation flow, shared by its screens. Both
// passwords are UTF-8 in CXSecretBytes; clear() wipes them once the identity is saved or the
// flow is left, so no later flow shows them again.
struct CreateIdentityPasswordDTO {
    CXSecretBytes password;
    CXSecretBytes confirmationPassword;
    bool isCheckboxSelected = false;
    int minimumPasswordLength = 6;

    void clear() noexcept {
        password = CXSecretBytes();
        confirmationPassword = CXSecretBytes();
        isCheckboxSelected = false;
    }
    bool isEmpty() const noexcept {
        return password.empty() && confirmationPassword.empty() && !isCheckboxSelected;
    }
};

}  // namespace cofferix
