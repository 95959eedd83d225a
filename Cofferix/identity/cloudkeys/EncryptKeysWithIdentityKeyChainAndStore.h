#pragma once

#include <memory>
#include <string>

#include "api/records/StorageValue.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "rx/Observable.h"
#include "storage/accountsettings/CloudKeys.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;
class StorageValuesApiComponentProtocol;

class EncryptKeysWithIdentityKeyChainAndStoreProtocol {
public:
    virtual ~EncryptKeysWithIdentityKeyChainAndStoreProtocol() = default;
    // Seals the record to the signed-in identity and stores it under "cloud_keys_v3"; the
    // service's answer, on the main queue. identityPublicKeyNotFound, failedToDecode,
    // cloudKeysEncryptionFailed (nothing sent), else the request's error. Every other entry,
    // "cloud_keys" and "cloud_keys_v2" among them, is left as it is.
    virtual rx::Observable<api::StorageValue> encryptAndStore(
        const CloudKeys& decryptedCloudKeys) = 0;
};

class EncryptKeysWithIdentityKeyChainAndStore final
    : public EncryptKeysWithIdentityKeyChainAndStoreProtocol {
public:
    EncryptKeysWithIdentityKeyChainAndStore(
        std::shared_ptr<PersistentStorage> persistanceStorage,
        std::shared_ptr<StorageValuesApiComponentProtocol> storageAPI,
        std::shared_ptr<const CryptoToolbox> toolbox, vexo::Logger& logger);

    rx::Observable<api::StorageValue> encryptAndStore(const CloudKeys& decryptedCloudKeys) override;

    // The standard Base64 of the sealed box; blocking, throws the errors above.
    std::string reEncryptLegacyKeysWithIdentityKeyPair(const CloudKeys& decryptedCloudKeys) const;

private:
    const std::shared_ptr<PersistentStorage> m_persistanceStorage;
    const std::shared_ptr<StorageValuesApiComponentProtocol> m_storageAPI;
    const std::shared_ptr<const CryptoToolbox> m_toolbox;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, EncryptKeysWithIdentityKeyChainAndStoreProtocol);
