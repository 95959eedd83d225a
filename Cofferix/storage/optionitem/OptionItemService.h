#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/IdentityItemFactory.h"
#include "identity/items/ItemUpdateService.h"
#include "items/ItemDecryptionHandler.h"
#include "rx/Event.h"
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
class DependencySet;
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
// A fetched item is installed only when the user made it (its value signature verifies with the
// item's key and its editor signature with the user's identity key), since anyone can seal keys
// to the user's public key. Writes go one at a time through one serial writer: changes made
// while a write runs are kept pending and go out together once it ends, a load puts the pending
// changes on top of the list it installs, the item is looked up before the first write so that
// an account never gets a second one, and an update refused as stale is retried once after a
// reload.
class OptionItemService final : public OptionItemMigrationManaging,
                                public SettingsStorageRepositoryObserver,
                                public std::enable_shared_from_this<OptionItemService> {
public:
    // The item, or the error (a request's own, or a CommonError) when there is none.
    using FetchCompletion =
        std::function<void(std::optional<api::LockerItem> item, rx::Error error)>;
    // No error on success.
    using LoadCompletion = std::function<void(rx::Error error)>;

    OptionItemService(std::shared_ptr<SecretKeyGate> privateKeyValidatorService,
                      std::shared_ptr<APIServiceProtocol> apiService,
                      std::shared_ptr<PersistentStorage> persistentStorage,
                      std::shared_ptr<SettingsStorageServiceProtocol> settingsStorageService,
                      std::shared_ptr<const ItemDecryptionHandler> decryptionHandler,
                      std::shared_ptr<OptionUpdateServiceProtocol> updateService,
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
    // The same as streams for the cloud keys: the fetch answered on the writer queue (disposing
    // cancels the request), and an update of `oldOptionItem` with `with` once the key is held
    // (one empty value, then the end). A service gone at subscription emits nothing.
    rx::Observable<api::LockerItem> getOptionItem();
    rx::Observable<rx::Unit> updateOptionItem(const api::StorageValues& with,
                                              const api::LockerItem& oldOptionItem);

    // Fetches, waits for the secret key on `queue`, then installs the item there. A service gone
    // after the fetch calls nothing.
    void loadOptionItem(dispatch::Queue& queue, LoadCompletion completion);

    // Changes while a locker migration runs stay local; others go to the writer.
    void storageValueDidChange(const std::string& key, const std::string& value) override;

    // Changes made and not yet confirmed written.
    std::size_t pendingChangeCount() const { return pendingChanges().size(); }

    bool storageObserverStarted() const { return m_storageObserverStarted; }
    void setStorageObserverStarted(bool started) { m_storageObserverStarted = started; }

    // Checks, decrypts and installs a fetched option item with its list, both replaced.
    // failedToDecryptOptionItem (logged) leaves the repository as it was.
    void installOptionItem(const api::LockerItem& item, const CXSecretBytes& identitySecretKey);
    // A fetched item's list after the same checks, installing nothing; the same error.
    api::StorageValues checkedStorageValues(const api::LockerItem& item,
                                            const CXSecretBytes& identitySecretKey) const;

private:
    using Then = std::function<void()>;
    // The writer's steps; each runs on the writer queue.
    void startWrite();
    void write(const CXSecretBytes& secretKey, int attempt);
    void update(const api::LockerItem& item, const CXSecretBytes& secretKey, int attempt);
    void create(const CXSecretBytes& secretKey);
    void reload(const CXSecretBytes& secretKey, Then then);
    void written(std::size_t sent, const CXSecretBytes& secretKey);
    void finishWrite(bool succeeded);
    rx::Disposable fetchOptionItem(dispatch::Queue& queue, FetchCompletion completion);
    // The identity gate, then the update service's plain or organisation form.
    void sendUpdate(const api::LockerItem& item, const api::StorageValues& list,
                    const CXSecretBytes& secretKey, ItemUpdateCompletion completion);
    api::StorageValues pendingChanges() const;

    struct Identity {
        User user;
        std::vector<std::uint8_t> publicKey;
    };
    // The user's identity and its public key; an organisation member also needs its key.
    Identity identityGate() const;
    // Which check of the item's signatures failed, none when both hold.
    std::optional<std::string> failedSignatureCheck(
        const api::LockerItem& item, std::span<const std::uint8_t> identityKey) const;

    const std::shared_ptr<SecretKeyGate> m_privateKeyValidatorService;
    const std::shared_ptr<APIServiceProtocol> m_apiService;
    const std::shared_ptr<PersistentStorage> m_persistentStorage;
    const std::shared_ptr<SettingsStorageServiceProtocol> m_settingsStorageService;
    const std::shared_ptr<const ItemDecryptionHandler> m_decryptionHandler;
    const std::shared_ptr<OptionUpdateServiceProtocol> m_updateService;
    vexo::Logger& m_logger;
    const IdentityItemFactory m_itemFactory;
    const CryptoToolbox m_toolbox;
    std::atomic<bool> m_storageObserverStarted{false};

    // Changes not yet confirmed written, in the order made; guarded, since loads run elsewhere.
    mutable std::mutex m_pendingMutex;
    api::StorageValues m_pending;
    bool m_writing = false;  // the writer queue only
};

// Stores the one option item service under its name and as the migration's option item maker,
// over the shared settings store and settings repository, the set's "APIServiceProtocol" and
// "FolderItemsStorageProtocol" (a wiring fault stops the process without them) and the unlock
// flow's secret-key gate.
void registerOptionItemService(DependencySet& set, std::shared_ptr<SecretKeyGate> gate);

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, OptionItemService);
COFFERIX_SERVICE_NAME(cofferix, OptionItemMigrationManaging);
