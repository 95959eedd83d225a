#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/records/CofferixIdentity.h"
#include "identity/records/KeyMaterial.h"

namespace cofferix {

// Identity creation. Both throw the first CommonError met and leave nothing of partial work.
class IdentityManaging {
public:
    virtual ~IdentityManaging() = default;
    virtual IdentityWrapper createIdentity(const CXSecretBytes& password,
                                           const std::string& identityId,
                                           std::string_view salt) const = 0;
    virtual IdentityWrapper createIdentityWithKeyId(const CXSecretBytes& password,
                                                    const std::string& identityId,
                                                    std::string_view salt,
                                                    std::string_view identityKeyId) const = 0;
};

// A new master password for an existing identity.
class IdentitySecretKeyManaging {
public:
    virtual ~IdentitySecretKeyManaging() = default;
    virtual CofferixIdentity reencryptIdentityPrivateKey(
        const std::string& identityId, const CofferixIdentityKeys& keys,
        const CXSecretBytes& secretKey, std::string_view salt,
        const CXSecretBytes& newPassword) const = 0;
};

// The signatures of the two encrypted keys (standard Base64 texts), each over the Base64 text
// of the decoded key. convertToBinFailed and the toolbox's signing errors.
SignatureKeys makeSignatureKeys(const CryptoToolbox& toolbox, std::string_view encryptedPrivateKey,
                                const CXSecretBytes& secretKey,
                                std::string_view encryptedRecoveryKey);

// Makes identities, re-encrypts their secret key and replaces their recovery key. Synchronous:
// each creation runs two Argon2id derivations at the toolbox's cost. Safe from any thread.
class IdentityServiceHandler final : public IdentityManaging, public IdentitySecretKeyManaging {
public:
    explicit IdentityServiceHandler(CryptoToolbox toolbox = CryptoToolbox());

    IdentityWrapper createIdentity(const CXSecretBytes& password, const std::string& identityId,
                                   std::string_view salt) const override;
    // The given key id is lower-cased.
    IdentityWrapper createIdentityWithKeyId(const CXSecretBytes& password,
                                            const std::string& identityId, std::string_view salt,
                                            std::string_view identityKeyId) const override;
    // Only the private fields change.
    CofferixIdentity reencryptIdentityPrivateKey(const std::string& identityId,
                                                 const CofferixIdentityKeys& keys,
                                                 const CXSecretBytes& secretKey,
                                                 std::string_view salt,
                                                 const CXSecretBytes& newPassword) const override;
    // Only the recovery fields change; the new text is kept as given.
    CofferixIdentity replaceRecoveryKey(const std::string& identityId,
                                        const CofferixIdentityKeys& keys,
                                        const CXSecretBytes& secretKey,
                                        const std::string& newEncryptedRecoveryKey) const;

    // A salt in either alphabet as the standard text of its bytes.
    std::string normalizedSalt(std::string_view salt) const;

private:
    IdentityWrapper makeIdentity(const CXSecretBytes& password, const std::string& identityId,
                                 const std::string& salt, std::string identityKeyId) const;
    std::string signatureText(std::string_view encryptedKey, const CXSecretBytes& secretKey) const;

    CryptoToolbox m_toolbox;
};

}  // namespace cofferix
