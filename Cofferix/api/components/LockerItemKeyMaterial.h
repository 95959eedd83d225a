#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

class CryptoToolbox;

// One part (value or secret) of a new identity item as the item factories make it. The part's
// secret key is held as a secret and never reaches the item.
struct EncryptedItemParts {
    using Bytes = std::vector<std::uint8_t>;

    Bytes encryptedPayload;
    Bytes sealedPayloadKey;
    Bytes payloadSignature;
    Bytes editorPayloadSignature;
    Bytes partPublicKey;
    CXSecretBytes partSecretKey;
    std::string partVersion;
};

// The item to create from its parts: the keys, signatures and encrypted members as Base64 text
// (standard alphabet with padding, the URL-safe one when that yields no text), in the fixed
// order value part, secret part, then `valueSecretSignature`. No dates; the five organisation
// members only with `organization`, copied as they stand. Pure: no I/O, clock or randomness.
// Throws CommonError convertToBinFailed when a conversion yields no text in either alphabet.
api::LockerItem initFromKeyMaterial(const CryptoToolbox& toolbox, const std::string& id,
                                    const EncryptedItemParts& valueParts, const std::string& type,
                                    const std::string& dekInfo, const std::string& version,
                                    const EncryptedItemParts& secretParts,
                                    const std::vector<std::uint8_t>& valueSecretSignature,
                                    const api::LockerItemKey& itemKey,
                                    std::optional<std::vector<api::LockerKey>> keys,
                                    std::optional<std::vector<api::PendingShare>> pendingShares,
                                    const std::optional<api::OrganizationModel>& organization,
                                    std::optional<api::OrganizationItemKey> organizationItemKey);

}  // namespace cofferix
