#pragma once

#include <functional>
#include <memory>
#include <span>

#include "account/records/UserOrganizationKey.h"
#include "api/records/LockerItem.h"
#include "api/records/LockerUpdatingItem.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/IdentityItemFactory.h"
#include "rx/Event.h"

namespace dispatch {
class Queue;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;

// Called once: a null error for success, else the update's error (a CommonError, or the
// encoder's error); a refused stale write arrives as the request's error with status 409.
using ItemUpdateCompletion = std::function<void(rx::Error)>;
// The option item service's form: the outcome is logged, then only success is passed on.
struct LoggedItemUpdateCompletion {
    std::function<void(bool succeeded)> passOn;
};

// Writes a new value into an existing option item with the item's own keys.
class OptionUpdateServiceProtocol {
public:
    virtual ~OptionUpdateServiceProtocol() = default;
    virtual void updateOptionItem(const api::LockerItem& optionItem,
                                  const api::StorageValues& storageValues,
                                  std::span<const std::uint8_t> identityPublicKey,
                                  const CXSecretBytes& identitySecretKey, dispatch::Queue* queue,
                                  ItemUpdateCompletion completion) = 0;
    virtual void updateOptionItem(const api::LockerItem& optionItem,
                                  const api::StorageValues& storageValues,
                                  std::span<const std::uint8_t> identityPublicKey,
                                  const CXSecretBytes& identitySecretKey,
                                  const UserOrganizationKey& organizationKey,
                                  dispatch::Queue* queue, ItemUpdateCompletion completion) = 0;
    virtual void updateOptionItem(const api::LockerItem& optionItem,
                                  const api::StorageValues& storageValues,
                                  std::span<const std::uint8_t> identityPublicKey,
                                  const CXSecretBytes& identitySecretKey, dispatch::Queue* queue,
                                  LoggedItemUpdateCompletion completion) = 0;
    virtual void updateOptionItem(const api::LockerItem& optionItem,
                                  const api::StorageValues& storageValues,
                                  std::span<const std::uint8_t> identityPublicKey,
                                  const CXSecretBytes& identitySecretKey,
                                  const UserOrganizationKey& organizationKey,
                                  dispatch::Queue* queue,
                                  LoggedItemUpdateCompletion completion) = 0;
};

// The folder-update role; it has no operation of its own.
class FolderUpdateServiceProtocol {
public:
    virtual ~FolderUpdateServiceProtocol() = default;
};

// The option-item update: unwraps the item's keys with the identity pair, encrypts the new
// storage values under the item's value key, signs them twice and sends one PUT of the item.
// The item's keys, version and value version go out exactly as read: the value version is the
// service's stale-write check. Updates of one item run one at a time, in the order they were
// asked for, on one serial queue for the whole process: the next one is built and sent only
// once the previous answer has arrived. Completions run on the queue given (the main queue
// when none). Safe from any thread; nothing is logged except in the logged form.
class ItemUpdateService final : public OptionUpdateServiceProtocol,
                                public FolderUpdateServiceProtocol {
public:
    ItemUpdateService(std::shared_ptr<APIServiceProtocol> apiService, vexo::Logger& logger,
                      CryptoToolbox toolbox = CryptoToolbox());

    void updateOptionItem(const api::LockerItem& optionItem,
                          const api::StorageValues& storageValues,
                          std::span<const std::uint8_t> identityPublicKey,
                          const CXSecretBytes& identitySecretKey, dispatch::Queue* queue,
                          ItemUpdateCompletion completion) override;
    void updateOptionItem(const api::LockerItem& optionItem,
                          const api::StorageValues& storageValues,
                          std::span<const std::uint8_t> identityPublicKey,
                          const CXSecretBytes& identitySecretKey,
                          const UserOrganizationKey& organizationKey, dispatch::Queue* queue,
                          ItemUpdateCompletion completion) override;
    void updateOptionItem(const api::LockerItem& optionItem,
                          const api::StorageValues& storageValues,
                          std::span<const std::uint8_t> identityPublicKey,
                          const CXSecretBytes& identitySecretKey, dispatch::Queue* queue,
                          LoggedItemUpdateCompletion completion) override;
    void updateOptionItem(const api::LockerItem& optionItem,
                          const api::StorageValues& storageValues,
                          std::span<const std::uint8_t> identityPublicKey,
                          const CXSecretBytes& identitySecretKey,
                          const UserOrganizationKey& organizationKey, dispatch::Queue* queue,
                          LoggedItemUpdateCompletion completion) override;

    // The updated item; throws as the completion would fail (CommonError failedToDecryptMessage
    // for keys not sealed to this identity, convertToBinFailed, encryptKeyFailed, ...).
    api::LockerUpdatingItem makeUpdatingItem(
        const api::LockerItem& optionItem, const api::StorageValues& storageValues,
        std::span<const std::uint8_t> identityPublicKey, const CXSecretBytes& identitySecretKey,
        const std::optional<UserOrganizationKey>& organizationKey) const;
    // nonce, ciphertext and tag of the values' JSON array under the value key.
    std::vector<std::uint8_t> encryptStorageValues(const api::StorageValues& storageValues,
                                                   const CXSecretBytes& valueKey) const;

private:
    void enqueue(const api::LockerItem& optionItem, const api::StorageValues& storageValues,
                 std::span<const std::uint8_t> identityPublicKey,
                 const CXSecretBytes& identitySecretKey,
                 std::optional<UserOrganizationKey> organizationKey, dispatch::Queue* queue,
                 ItemUpdateCompletion completion);
    ItemUpdateCompletion logging(LoggedItemUpdateCompletion completion) const;

    const std::shared_ptr<APIServiceProtocol> m_apiService;
    vexo::Logger& m_logger;
    CryptoToolbox m_toolbox;
    IdentityItemFactory m_identityFactory;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, OptionUpdateServiceProtocol);
COFFERIX_SERVICE_NAME(cofferix, FolderUpdateServiceProtocol);
