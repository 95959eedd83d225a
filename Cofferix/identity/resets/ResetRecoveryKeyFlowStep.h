#pragma once

#include <cstdint>

namespace cofferix {

enum class ResetRecoveryKeyFlowStep : std::uint8_t {
    masterPassCollection,  // the master password unlocks the secret key
    recoveryPresentation,  // the new key is shown, then saved
};

}  // namespace cofferix
