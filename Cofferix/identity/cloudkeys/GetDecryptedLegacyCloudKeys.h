#pragma once

#include <memory>

#include "account/records/User.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "rx/Observable.h"
#include "storage/accountsettings/CloudKeys.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class KeyDerivationQueue;
class KeychainDecryptionServiceProtocol;
class StorageValuesApiComponentProtocol;

class GetDecryptedLegacyCloudKeysProtocol {
public:
    virtual ~GetDecryptedLegacyCloudKeysProtocol() = default;
    // The legacy "cloud_keys" entry opened with the keychain's key, which the master password
    // decrypts on the derivation queue; the entries are listed only after that succeeded. Ends
    // on the main queue with the record, or with the first failure: the decryption's error,
    // cloudKeysNotFound, convertToBinFailed, decryptBlobFailed, failedToDecode, the decoder's
    // error or a request's. The caller keeps nothing alive: the stream holds what it needs.
    virtual rx::Observable<CloudKeys> getDecryptedLegacyCloudKeys(
        const User::Keychain& legacyKeychain, const CXSecretBytes& password) = 0;
};

class GetDecryptedLegacyCloudKeys final : public GetDecryptedLegacyCloudKeysProtocol {
public:
    struct Collaborators {
        std::shared_ptr<const KeychainDecryptionServiceProtocol> decryptionService;
        std::shared_ptr<StorageValuesApiComponentProtocol> storageValues;
        std::shared_ptr<KeyDerivationQueue> derivations;
        std::shared_ptr<const CryptoToolbox> toolbox;
        vexo::Logger* logger = nullptr;  // none: the application's
    };

    explicit GetDecryptedLegacyCloudKeys(Collaborators collaborators);

    rx::Observable<CloudKeys> getDecryptedLegacyCloudKeys(const User::Keychain& legacyKeychain,
                                                          const CXSecretBytes& password) override;

    const std::shared_ptr<const KeychainDecryptionServiceProtocol>& decryptionService() const {
        return m_collaborators.decryptionService;
    }

private:
    rx::Observable<CXSecretBytes> decryptLegacyKeychainSecret(const User::Keychain& legacyKeychain,
                                                              const CXSecretBytes& password) const;
    rx::Observable<api::StorageValue> getLegacyCloudKeys() const;

    const Collaborators m_collaborators;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, GetDecryptedLegacyCloudKeysProtocol);
