#pragma once

#include <memory>
#include <string>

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

// Opens the stored forms of the cloud keys. The streams decrypt when subscribed, on the
// subscribing thread, and yield one record or fail; the outcome is logged, never a value. Safe
// from any thread.
class DecryptCloudKeysProtocol {
public:
    virtual ~DecryptCloudKeysProtocol() = default;
    // "cloud_keys_v2" (either alphabet) under the identity public key text: convertToBinFailed,
    // failedToDecryptMessage (also for a key that is not 32 bytes), failedToDecode, the decoder's
    // error.
    virtual rx::Observable<CloudKeys> decryptCloudKeys(
        const std::string& publicKey, const api::StorageValue& legacyCloudKeys) = 0;
    // "cloud_keys_v3": the sealed box opened with the identity key pair (the public key text and
    // the unlocked 64-byte secret key). The same errors, plus the key conversions'.
    virtual rx::Observable<CloudKeys> openSealedCloudKeys(
        const std::string& publicKey, const CXSecretBytes& secretKey,
        const api::StorageValue& sealedCloudKeys) = 0;
};

class DecryptCloudKeys final : public DecryptCloudKeysProtocol {
public:
    explicit DecryptCloudKeys(std::shared_ptr<const CryptoToolbox> toolbox, vexo::Logger& logger);

    rx::Observable<CloudKeys> decryptCloudKeys(const std::string& publicKey,
                                               const api::StorageValue& legacyCloudKeys) override;
    rx::Observable<CloudKeys> openSealedCloudKeys(
        const std::string& publicKey, const CXSecretBytes& secretKey,
        const api::StorageValue& sealedCloudKeys) override;

    // The same, blocking and unlogged; they throw the errors above.
    CloudKeys decrypted(const std::string& publicKey, const std::string& value) const;
    CloudKeys opened(const std::string& publicKey, const CXSecretBytes& secretKey,
                     const std::string& value) const;

private:
    const std::shared_ptr<const CryptoToolbox> m_toolbox;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, DecryptCloudKeysProtocol);
