#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/records/LockerItem.h"
#include "core/CXCoreClientProtocol.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;

class CXCoreAddB2BIdentityServiceProtocol {
public:
    virtual ~CXCoreAddB2BIdentityServiceProtocol() = default;
    // The core client's `addB2BIdentity` of the stored member's organisation with the root
    // folder's keys opened with `secretKey`, or a stream that fails at once (CommonError):
    // identityNotFound (no user, identity keys or organisation key; an item without secret
    // public key or encrypted secret private key), convertToBinFailed, convertPublicKeyFailed (a
    // key that does not open, whose public half is not the item's or whose signature does not
    // verify), convertPrivateKeyFailed.
    // Inputs are read when called, on the caller's thread.
    virtual rx::Observable<rx::Unit> addB2BIdentity(const api::LockerItem& rootFolderItem,
                                                    const CXSecretBytes& secretKey) = 0;
};

// Hands an organisation member's organisation identity to the core. Holds no state of its own;
// safe from any thread.
class CXCoreAddB2BIdentityService final : public CXCoreAddB2BIdentityServiceProtocol {
public:
    CXCoreAddB2BIdentityService(std::shared_ptr<const PersistentStorage> persistanceStorage,
                                std::shared_ptr<CXCoreClientProtocol> client, vexo::Logger& logger,
                                CryptoToolbox toolbox = CryptoToolbox());

    rx::Observable<rx::Unit> addB2BIdentity(const api::LockerItem& rootFolderItem,
                                            const CXSecretBytes& secretKey) override;

private:
    AddB2BIdentityParams organizationParams(const api::LockerItem& rootFolderItem,
                                            const CXSecretBytes& secretKey) const;

    const std::shared_ptr<const PersistentStorage> m_persistanceStorage;
    const std::shared_ptr<CXCoreClientProtocol> m_client;
    vexo::Logger& m_logger;
    const CryptoToolbox m_toolbox;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CXCoreAddB2BIdentityServiceProtocol);
