#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/IdentityItemFactory.h"
#include "items/ItemDecryptionHandler.h"
#include "rx/Observable.h"
#include "storage/accountsettings/SettingsStorageServiceProtocol.h"

namespace dispatch {
class Queue;
}

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class PersistentStorage;
class SecretKeyGate;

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
class OptionItemService final : public OptionItemMigrationManaging,
                                public std::enable_shared_from_this<OptionItemService> {
public:
    // The item, or the error (a request's own, or a CommonError) when there is none.
    using FetchCompletion = std::function<void(std::optional<api::LockerItem> item, rx::Error error)>;
    // No error on success.
    using LoadCompletion = std::function<void(rx::Error error)>;

    OptionItemService(std::shared_ptr<SecretKeyGate> privateKeyValidatorService,
                      std::shared_ptr<APIServiceProtocol> apiService,
                      std::shared_ptr<PersistentStorage> persistentStorage,
                      std::shared_ptr<SettingsStorageServiceProtocol> settingsStorageService,
                      std::shared_ptr<const ItemDecryptionHandler> decryptionHandler,
                      vexo::Logger& logger,
                      IdentityItemFactory itemFactory = IdentityItemFactory::standard(),
                      CryptoToolbox toolbox = CryptoToolbox());

    api::LockerItem encryptedOptionItem(const std::string& itemId,
                                        const api::StorageValues& settings,
                                        const CXSecretBytes& identitySecretKey) const override;

    // The first of the identity's option items, the request sent on `queue`: identityIdNotFound
    // (nothing sent), the request's error, failedToDecodeOptionItem for a body that does not
    // decode or holds no item.
    void getOptionItem(dispatch::Queue& queue, FetchCompletion completion);
    // Fetches, waits for the secret key on `queue`, then installs the item there. A service gone
    // after the fetch calls nothing.
    void loadOptionItem(dispatch::Queue& queue, LoadCompletion completion);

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

    const std::shared_ptr<SecretKeyGate> m_privateKeyValidatorService;
    const std::shared_ptr<APIServiceProtocol> m_apiService;
    const std::shared_ptr<PersistentStorage> m_persistentStorage;
    const std::shared_ptr<SettingsStorageServiceProtocol> m_settingsStorageService;
    const std::shared_ptr<const ItemDecryptionHandler> m_decryptionHandler;
    vexo::Logger& m_logger;
    const IdentityItemFactory m_itemFactory;
    const CryptoToolbox m_toolbox;
};

}  // namespace cofferix
