#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/IdentityItemFactory.h"
#include "items/ItemDecryptionHandler.h"
#include "storage/accountsettings/SettingsStorageServiceProtocol.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;

class OptionItemMigrationManaging {
public:
    virtual ~OptionItemMigrationManaging() = default;
    // Throws CommonError: identityAndIdentityKeysNotFound, convertToBinFailed,
    // organizationKeyNotFound, the factory's errors.
    virtual api::LockerItem encryptedOptionItem(const std::string& itemId,
                                                const api::StorageValues& settings,
                                                const CXSecretBytes& identitySecretKey) const = 0;
};

// Keeps the server-side settings list in the account service as the user's one option item.
// This part builds the encrypted item and installs a fetched one: the item is installed only
// when the user made it (its value signature verifies with the item's key and its editor
// signature with the user's identity key), since anyone can seal keys to the user's public key.
class OptionItemService final : public OptionItemMigrationManaging {
public:
    OptionItemService(std::shared_ptr<PersistentStorage> persistentStorage,
                      std::shared_ptr<SettingsStorageServiceProtocol> settingsStorageService,
                      std::shared_ptr<const ItemDecryptionHandler> decryptionHandler,
                      vexo::Logger& logger,
                      IdentityItemFactory itemFactory = IdentityItemFactory::standard(),
                      CryptoToolbox toolbox = CryptoToolbox());

    api::LockerItem encryptedOptionItem(const std::string& itemId,
                                        const api::StorageValues& settings,
                                        const CXSecretBytes& identitySecretKey) const override;

    // Checks, decrypts and installs a fetched option item with its list, both replaced.
    // failedToDecryptOptionItem (logged) leaves the repository as it was.
    void installOptionItem(const api::LockerItem& item, const CXSecretBytes& identitySecretKey);

private:
    struct Identity {
        User user;
        std::vector<std::uint8_t> publicKey;
    };
    // The user's identity and its public key; an organisation member also needs its key.
    Identity identityGate() const;
    // Which check of the item's signatures failed, none when both hold.
    std::optional<std::string> failedSignatureCheck(const api::LockerItem& item,
                                                    std::span<const std::uint8_t> identityKey) const;

    const std::shared_ptr<PersistentStorage> m_persistentStorage;
    const std::shared_ptr<SettingsStorageServiceProtocol> m_settingsStorageService;
    const std::shared_ptr<const ItemDecryptionHandler> m_decryptionHandler;
    vexo::Logger& m_logger;
    const IdentityItemFactory m_itemFactory;
    const CryptoToolbox m_toolbox;
};

}  // namespace cofferix
