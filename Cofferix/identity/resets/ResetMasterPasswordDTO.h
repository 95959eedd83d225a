#pragma once

#include <cstdint>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// The texts of the master-password reset, shared by its screens: the typed recovery key and the
// new password twice, each UTF-8 in CXSecretBytes. clear() wipes them when the flow is left or
// the reset is saved.
struct ResetMasterPasswordDTO {
    CXSecretBytes recoveryKey;
    CXSecretBytes newPassword;
    CXSecretBytes confirmationPassword;
    int minimumPasswordLength = 6;

    void clear() noexcept {
        recoveryKey = CXSecretBytes();
        newPassword = CXSecretBytes();
        confirmationPassword = CXSecretBytes();
    }
    bool isEmpty() const noexcept {
        return recoveryKey.empty() && newPassword.empty() && confirmationPassword.empty();
    }
};

// Where the reset is shown: in the main window in place of the master-password screen, or in a
// window of its own (opened from the preferences).
enum class ResetMasterPasswordFlowType : std::uint8_t { modal = 0, separateWindow = 1 };

enum class ResetPasswordFlowStep : std::uint8_t {
    resetMasterPasswordScreen = 0,  // the recovery key
    createNewPasswordScreen = 1,
    confirmNewPasswordScreen = 2,
};

}  // namespace cofferix
