#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/records/EnumText.h"

namespace api {
class JsonObjectReader;
}

namespace cofferix {

// The key record of an identity as the account service and the settings store hold it.
struct CofferixIdentityKeys {
    enum class EncryptionAlgorithm { xChaCha20Poly };

    std::string identityKeyId;  // lower-case UUID text
    std::string publicKey;      // standard Base64 of the 32-byte Ed25519 public key
    std::optional<std::string> encryptedPrivateKey;
    std::optional<std::string> encryptedRecoveryKey;
    std::optional<std::string> privateSignature;
    std::optional<std::string> recoverySignature;
    std::optional<std::string> salt;
    EncryptionAlgorithm dekInfo = EncryptionAlgorithm::xChaCha20Poly;
    std::string versionString;

    static constexpr std::string_view kRecordName = "CofferixIdentityKeys";

    // The four required keys fail the record when missing, null or of another type; the five
    // optional texts are absent when missing, null or of another type.
    static CofferixIdentityKeys read(const api::JsonObjectReader& reader);
    // Optional texts only when present, "salt" always (null when absent).
    nlohmann::json toJson() const;

    friend bool operator==(const CofferixIdentityKeys&, const CofferixIdentityKeys&) = default;
};

// The text of the identity keys' version, "1.2.0".
const std::string& identityKeysVersion();

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::CofferixIdentityKeys::EncryptionAlgorithm> {
    static constexpr std::pair<cofferix::CofferixIdentityKeys::EncryptionAlgorithm,
                               std::string_view>
        cases[] = {{cofferix::CofferixIdentityKeys::EncryptionAlgorithm::xChaCha20Poly,
                    "XChaCha20-Poly1305-IETF"}};
};
