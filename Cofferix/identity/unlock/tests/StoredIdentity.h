#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cxinterface/CXIdentityCrypto.h"

namespace unlocktest {

inline constexpr CXArgon2Cost kCheapCost{1, 8192};

// An identity's key record as the account service stores it, made here with the core's crypto at
// the cheap cost: the secret key under the password's and the recovery key's keys, each signed
// over its Base64 text.
struct StoredIdentity {
    CXKeyPair pair;
    std::string salt;  // standard Base64
    nlohmann::json keys;

    static StoredIdentity make(std::string_view password, std::string_view recoveryKey,
                               std::vector<std::uint8_t> salt);
    // The record as "currentUserIdentityData" holds it.
    nlohmann::json identity() const;
};

// A legacy keychain record: an X25519 pair whose secret key is under the password's key
// (URL-safe texts) and the recovery key's key (standard texts).
struct LegacyKeychain {
    CXKeyPair pair;
    nlohmann::json record;

    static LegacyKeychain make(std::string_view password, std::string_view recoveryKey,
                               const std::vector<std::uint8_t>& salt);
};

std::vector<std::uint8_t> saltBytes(std::uint8_t seed);
std::string base64(const std::vector<std::uint8_t>& bytes, CXBase64Variant variant);

}  // namespace unlocktest
