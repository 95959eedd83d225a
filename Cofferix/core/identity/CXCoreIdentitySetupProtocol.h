#pragma once

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

// Hands the user's identity, and for an organisation member the organisation's identity, to the
// core library after the secret key was unlocked and stored. The stream delivers one value when
// every identity that applies was added, or fails with the first error (a CommonError, a
// CXCoreError or a keychain error). The caller keeps `secretKey` alive until the stream ends.
class CXCoreIdentitySetupProtocol {
public:
    virtual ~CXCoreIdentitySetupProtocol() = default;
    virtual rx::Observable<rx::Unit> setupIdentities(const CXSecretBytes& secretKey) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CXCoreIdentitySetupProtocol);
