#pragma once

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/unlock/ActionSelectedFrom.h"
#include "rx/Observable.h"

namespace cofferix {

// The master-password unlock chain the unlock screens run: a one-value stream of the secret key,
// decrypted and stored, or the failure (a wrong password is CommonError decryptKeyFailed).
class Unlockable {
public:
    virtual ~Unlockable() = default;
    virtual rx::Observable<CXSecretBytes> unlock(const CXSecretBytes& password,
                                                 ActionSelectedFrom source) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, Unlockable);
