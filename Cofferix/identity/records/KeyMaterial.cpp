#include "identity/records/KeyMaterial.h"

namespace cofferix {

void GeneratedKeysWrapper::clear() noexcept {
    // Releasing a CXSecretBytes zeroes its bytes.
    privateKey = CXSecretBytes();
    recoveryKey.plainRecoveryKey = CXSecretBytes();
}

}  // namespace cofferix
