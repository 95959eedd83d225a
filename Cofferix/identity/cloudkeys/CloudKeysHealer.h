#pragma once

#include <memory>
#include <optional>

#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class EncryptKeysWithIdentityKeyChainAndStoreProtocol;
class GetDecryptedLegacyCloudKeysProtocol;
class RetrieveLegacyKeychainProtocol;
class StorageValuesApiComponentProtocol;

class CloudKeysHealerProtocol {
public:
    virtual ~CloudKeysHealerProtocol() = default;
    // Rebuilds the stored cloud keys from the legacy form with the master password (absent:
    // emptyPassword and no request; an empty one is a password) and yields the plain "cloud_keys"
    // storage value once the sealed form is stored. Work starts at subscription; the password
    // lives only as long as the stream. A failure of a step is passed on unchanged.
    virtual rx::Observable<api::StorageValue> startHealingProcess(
        const std::optional<CXSecretBytes>& password) = 0;
};

class CloudKeysHealer final : public CloudKeysHealerProtocol {
public:
    CloudKeysHealer(std::shared_ptr<EncryptKeysWithIdentityKeyChainAndStoreProtocol> encryptKeys,
                    std::shared_ptr<RetrieveLegacyKeychainProtocol> retrieveLegacyKeychain,
                    std::shared_ptr<GetDecryptedLegacyCloudKeysProtocol> encryptedLegacyCloudKeys,
                    std::shared_ptr<StorageValuesApiComponentProtocol> settingsAPIComponent,
                    vexo::Logger& logger);

    rx::Observable<api::StorageValue> startHealingProcess(
        const std::optional<CXSecretBytes>& password) override;

    const std::shared_ptr<EncryptKeysWithIdentityKeyChainAndStoreProtocol>& encryptKeys() const {
        return m_encryptKeys;
    }
    const std::shared_ptr<RetrieveLegacyKeychainProtocol>& retrieveLegacyKeychain() const {
        return m_retrieveLegacyKeychain;
    }
    const std::shared_ptr<GetDecryptedLegacyCloudKeysProtocol>& encryptedLegacyCloudKeys() const {
        return m_encryptedLegacyCloudKeys;
    }

private:
    const std::shared_ptr<EncryptKeysWithIdentityKeyChainAndStoreProtocol> m_encryptKeys;
    const std::shared_ptr<RetrieveLegacyKeychainProtocol> m_retrieveLegacyKeychain;
    const std::shared_ptr<GetDecryptedLegacyCloudKeysProtocol> m_encryptedLegacyCloudKeys;
    const std::shared_ptr<StorageValuesApiComponentProtocol> m_settingsAPIComponent;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CloudKeysHealerProtocol);
