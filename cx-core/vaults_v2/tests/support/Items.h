#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cxcrypto/Identity.h"
#include "support/Identities.h"
#include "support/Sodium.h"

namespace vaultstest {

inline constexpr const char* kOtherKeyId = "9b2f1c3e-4d5a-4b6c-8d7e-0f1a2b3c4d5e";

cxcrypto::ed25519::KeyPair toKeyPair(const RawPair& raw);

// An item as the service returns it: what creation wrote, with its item key naming the sharer.
struct ServedItem {
    RawPair itemPair;
    RawPair secretPair;
    std::vector<unsigned char> plain;
    nlohmann::json json;
};

ServedItem createdBy(const TestIdentity& writer, const std::string& value = "locker value");

// Seals the item private key for a reader's recipient key and signs it as the sharer would.
void reshare(ServedItem& item, const std::vector<unsigned char>& recipientPublicKey,
             const std::vector<unsigned char>& sharerSecretKey, const std::string& sharerKeyId);

}  // namespace vaultstest
