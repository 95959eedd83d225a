#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "api/records/LockerItem.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/KeyPairHandler.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class FolderItemsStorageProtocol;
class PersistentStorage;

// Opens an item's three layers with a given key pair: the item private key, the value key, the
// value. Values hold keys (a locker's, the cloud keys): the UTF-8 text stays CXSecretBytes.
class ItemValueDecryptionPresentable {
public:
    virtual ~ItemValueDecryptionPresentable() = default;
    // Throws CommonError: the toolbox's sealed-box errors unchanged, convertToBinFailed,
    // decryptKeyFailed (a value that does not open or is not UTF-8).
    virtual CXSecretBytes decryptValue(const api::LockerItem& item,
                                       std::span<const std::uint8_t> publicKey,
                                       const CXSecretBytes& privateKey) const = 0;
};

class ItemValueDecryptionHandler final : public ItemValueDecryptionPresentable {
public:
    explicit ItemValueDecryptionHandler(CryptoToolbox toolbox = CryptoToolbox());
    CXSecretBytes decryptValue(const api::LockerItem& item, std::span<const std::uint8_t> publicKey,
                               const CXSecretBytes& privateKey) const override;

private:
    CryptoToolbox m_toolbox;
};

// Turns an account-service item back into its value for the signed-in user. No state of its
// own; synchronous, safe from any thread; reads the stored current user on every call.
class ItemDecryptionHandler {
public:
    ItemDecryptionHandler(const PersistentStorage& storage,
                          const FolderItemsStorageProtocol& folderItems, vexo::Logger& logger,
                          std::shared_ptr<const ItemValueDecryptionPresentable> valueDecryption =
                              std::make_shared<ItemValueDecryptionHandler>(),
                          CryptoToolbox toolbox = CryptoToolbox());

    CXSecretBytes decryptValue(const api::LockerItem& item, std::span<const std::uint8_t> publicKey,
                               const CXSecretBytes& privateKey) const;
    // With the key pair that opens the user's items (an organisation member's is the root
    // folder's), as text for the callers that read the value. userNotFound, then the key pair's
    // and decryptValue's errors.
    CXSecretBytes decryptItem(const api::LockerItem& item, const CXSecretBytes& privateKey) const;
    // A settings list, always with the identity's own pair, read straight from the decrypted
    // bytes. identityPublicKeyNotFound, convertToBinFailed, decryptValue's errors,
    // api::DecodingError for a text that is no list.
    api::StorageValues decryptStorageValues(const api::LockerItem& item,
                                            const CXSecretBytes& privateKey) const;

private:
    const PersistentStorage& m_storage;
    vexo::Logger& m_logger;
    std::shared_ptr<const ItemValueDecryptionPresentable> m_valueDecryptionHandler;
    KeyPairHandler m_keyPairProvider;
    CryptoToolbox m_toolbox;
};

}  // namespace cofferix
