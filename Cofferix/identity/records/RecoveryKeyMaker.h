#pragma once

#include <string_view>

#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/records/KeyMaterial.h"

namespace cofferix {

// The recovery key text of a raw random Base64 text: upper case, without "I", "O", "1", "0"
// and every character that is not a letter or digit, at most its first 25 characters. No other
// case folding happens anywhere: the text is the key.
CXSecretBytes recoveryKeyText(const CXSecretBytes& rawText);

// A new recovery key for the secret key: 32 random bytes made into the text above, the
// secret key encrypted under that text's key derived with the identity's salt. Throws the
// toolbox's CommonError.
RecoveryKey makeRecoveryKey(const CryptoToolbox& toolbox, const CXSecretBytes& secretKey,
                            std::string_view salt);

}  // namespace cofferix
