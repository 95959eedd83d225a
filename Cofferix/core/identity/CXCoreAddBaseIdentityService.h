#pragma once

#include <memory>

#include "core/CXCoreClientProtocol.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

class KeychainServiceProtocol;
class PersistentStorage;

class CXCoreAddBaseIdentityServiceProtocol {
public:
    virtual ~CXCoreAddBaseIdentityServiceProtocol() = default;
    // The core client's `addIdentity` of the stored user's identity with the secret key the
    // keychain holds, or a stream that fails at once (CommonError): identityNotFound (no user,
    // identity or identity keys), keyImportFailed (no user uuid, no stored secret key),
    // convertToBinFailed (a public key that neither Base64 alphabet reads). Inputs are read
    // when called, on the caller's thread.
    virtual rx::Observable<rx::Unit> addBaseIdentity() = 0;
};

// Hands the user's own identity to the core. Holds no state of its own; safe from any thread.
class CXCoreAddBaseIdentityService final : public CXCoreAddBaseIdentityServiceProtocol {
public:
    CXCoreAddBaseIdentityService(std::shared_ptr<const PersistentStorage> persistanceStorage,
                                 std::shared_ptr<const KeychainServiceProtocol> keychain,
                                 std::shared_ptr<CXCoreClientProtocol> client,
                                 CryptoToolbox toolbox = CryptoToolbox());

    rx::Observable<rx::Unit> addBaseIdentity() override;

private:
    AddIdentityParams identityParams() const;

    const std::shared_ptr<const PersistentStorage> m_persistanceStorage;
    const std::shared_ptr<const KeychainServiceProtocol> m_keychain;
    const std::shared_ptr<CXCoreClientProtocol> m_client;
    const CryptoToolbox m_toolbox;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CXCoreAddBaseIdentityServiceProtocol);
