#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "api/records/LockerItem.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"
#include "storage/accountsettings/CloudKeys.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudKeysHealerProtocol;
class DecryptCloudKeysProtocol;
class KeychainServiceProtocol;
class OptionItemService;
class PersistentStorage;
class StorageValuesApiComponentProtocol;

class CloudKeysRetrieverProtocol {
public:
    virtual ~CloudKeysRetrieverProtocol() = default;
    // Puts the plain cloud keys into the user's option item after an unlock: from
    // "cloud_keys_v3", else "cloud_keys_v2", else repaired from the legacy form with `password`.
    // A stored form that does not open fails without repair. Yields the "cloud_keys" storage
    // value once the option item holds it, or fails; delivered on the main queue. The password
    // lives only as long as the stream. No retry: the next unlock tries again.
    virtual rx::Observable<api::StorageValue> getDecryptedCloudKeys(
        const std::optional<CXSecretBytes>& password) = 0;
};

class CloudKeysRetriever final : public CloudKeysRetrieverProtocol,
                                 public std::enable_shared_from_this<CloudKeysRetriever> {
public:
    struct Collaborators {
        std::shared_ptr<StorageValuesApiComponentProtocol> storageValueAPI;
        std::shared_ptr<DecryptCloudKeysProtocol> cloudKeysDecryptor;
        // The unlocked secret key, which opens the sealed form and the option item.
        std::shared_ptr<KeychainServiceProtocol> keychainService;
        std::shared_ptr<PersistentStorage> persistanceStorage;
        std::shared_ptr<CloudKeysHealerProtocol> cloudKeysHealer;
        // Looked up at each retrieval: the option item service is registered after this one.
        std::function<std::shared_ptr<OptionItemService>()> optionItemService;
        vexo::Logger* logger = nullptr;  // none: the application's
    };

    explicit CloudKeysRetriever(Collaborators collaborators);

    rx::Observable<api::StorageValue> getDecryptedCloudKeys(
        const std::optional<CXSecretBytes>& password) override;

    const Collaborators& collaborators() const { return m_collaborators; }

private:
    // The plain record from the stored forms, repaired when neither can be fetched.
    rx::Observable<CloudKeys> storedCloudKeys(const std::optional<CXSecretBytes>& password) const;
    rx::Observable<CloudKeys> sealedForm() const;
    rx::Observable<CloudKeys> keyedForm(const std::optional<CXSecretBytes>& password) const;
    // The identity public key text; identityPublicKeyNotFound.
    std::string identityPublicKey() const;
    CXSecretBytes unlockedSecretKey() const;
    // The option item's list with the "cloud_keys" entry replaced or added.
    rx::Observable<api::StorageValue> storeInOptionItem(const api::StorageValue& cloudKeys) const;

    const Collaborators m_collaborators;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CloudKeysRetrieverProtocol);
