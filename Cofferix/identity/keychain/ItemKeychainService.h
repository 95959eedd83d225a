#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/records/LockerItem.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/records/CofferixIdentity.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class FolderItemsService;

// An item's key pair opened for sharing.
struct ItemKeychain {
    std::string folderItemId;              // the item whose key this is
    std::string keyChainUuid;              // the identity that opened it
    std::optional<std::string> publicKey;  // Base64, matching privateKey
    std::string dekInfo;
    std::string version;
    CXSecretBytes privateKey;  // in the clear (the identity's own key for a top-level item)
};

class ItemKeychainServiceProtocol {
public:
    virtual ~ItemKeychainServiceProtocol() = default;
    virtual rx::Observable<ItemKeychain> itemKeychain(const api::LockerItem& item,
                                                      const CofferixIdentity& identity,
                                                      const CXSecretBytes& identitySecretKey,
                                                      bool secret, dispatch::Queue* context) = 0;
};

// Opens the key pair of an item's parent folder with the identity's keys, checked as the folder's
// own; an item filed in no folder gets the identity's own pair without any request. Safe from
// any thread.
class ItemKeychainService final : public ItemKeychainServiceProtocol {
public:
    // `logger` outlives the service and its streams.
    ItemKeychainService(std::shared_ptr<FolderItemsService> folderItemsService,
                        vexo::Logger& logger, CryptoToolbox toolbox = CryptoToolbox());

    // A one-value stream on `context` (the queue the folder fetch answers on). Fails with
    // CommonError sharePublicKeyNotFound (identity without keys), the folder fetch's errors,
    // shareEncryptedPrivateKeyNotFound (the secret pair of a folder without a sealed secret
    // key), or shareUnableToCreatePrivateKey with the cause's description when the sealed key
    // does not decode or open, or is not the folder's own (its public half or its signature does
    // not match).
    rx::Observable<ItemKeychain> itemKeychain(const api::LockerItem& item,
                                              const CofferixIdentity& identity,
                                              const CXSecretBytes& identitySecretKey, bool secret,
                                              dispatch::Queue* context) override;

    // The folder item's pair opened as above; throws the same errors.
    ItemKeychain openFolderKey(const api::LockerItem& folder, const CofferixIdentity& identity,
                               const CXSecretBytes& identitySecretKey, bool secret) const;

private:
    const std::shared_ptr<FolderItemsService> m_folderItemsService;
    vexo::Logger& m_logger;
    CryptoToolbox m_toolbox;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ItemKeychainServiceProtocol);
