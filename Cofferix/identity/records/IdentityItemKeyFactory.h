#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/records/LockerItemKey.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"

namespace cofferix {

// The item's sealed secret private key and its two signatures, as the item factory made them.
struct ItemSecretMaterial {
    std::vector<std::uint8_t> sealedSecretPrivateKey;
    std::vector<std::uint8_t> secretSignature;
    std::vector<std::uint8_t> secretSharerSignature;
};

class IdentityItemKeyCreatable {
public:
    virtual ~IdentityItemKeyCreatable() = default;
    virtual api::LockerItemKey makeItemKey(const std::string& identityKeyId,
                                           std::span<const std::uint8_t> identityPublicKey,
                                           const CXSecretBytes& identitySecretKey,
                                           const std::optional<std::string>& folderId,
                                           const std::string& keyVersion,
                                           const CXSecretBytes& itemSecretKey,
                                           const ItemSecretMaterial& secretMaterial) const = 0;
};

// The owner's key record of a new identity item: the item secret key sealed to the identity's
// X25519 key, signed by the item key and by the identity key. Throws CommonError
// (convertPublicKeyFailed, failedToSealMessage, the signing errors).
class IdentityItemKeyFactory final : public IdentityItemKeyCreatable {
public:
    explicit IdentityItemKeyFactory(CryptoToolbox toolbox = CryptoToolbox());

    api::LockerItemKey makeItemKey(const std::string& identityKeyId,
                                   std::span<const std::uint8_t> identityPublicKey,
                                   const CXSecretBytes& identitySecretKey,
                                   const std::optional<std::string>& folderId,
                                   const std::string& keyVersion,
                                   const CXSecretBytes& itemSecretKey,
                                   const ItemSecretMaterial& secretMaterial) const override;

private:
    CryptoToolbox m_toolbox;
};

}  // namespace cofferix
