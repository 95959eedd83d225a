#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/Identity.h"
#include "zkapi/Utils.h"
#include "zkapi/identity/IdentityData.h"

// A new vaults item as the client builds it: encrypted value and secret, wrapped keys and the
// signatures that let every reader check who wrote what. Every signature is taken over a Base64
// text exactly as it is sent. Pure functions over values, safe from any thread; each call draws
// fresh keys and nonces. Failures are the CryptoException of the primitives and the
// ZkApiException of the time text; nothing is kept on failure.
namespace zkapi::vaults_v2::item {

using identity::identity_data;

struct input_create_items {
    std::optional<std::string> item_id;
    std::optional<std::string> value_version;
    std::vector<std::byte> value;
    item_type type = item_type::item;
    std::optional<std::string> secret_version;
};

// A new item that reuses the key pair (and, when given, the secret key pair) of an existing
// item, from that item's Base64 texts.
struct input_create_items_b64 {
    std::optional<std::string> value_version;
    std::vector<std::byte> value;
    std::string public_key;
    std::string encrypted_item_private_key;
    std::string item_signature;
    item_type type = item_type::item;
    std::optional<std::string> folder_id;
    std::optional<std::string> secret_version;
    std::optional<std::string> secret_public_key;
    std::optional<std::string> encrypted_secret_private_key;
    std::optional<std::string> secret_signature;
};

// The owner's copy of the item's keys.
struct item_key {
    static constexpr std::string_view version = "1.2.0";

    identity_data identity;                             // only its identity_key_id is written
    std::vector<std::byte> encrypted_item_private_key;  // sealed item secret key, 112 bytes
    cxcrypto::Ed25519Signature item_signature;
    cxcrypto::Ed25519Signature sharer_signature;
    std::optional<std::string> folder_id;
    // The four secret fields are present together or absent together.
    std::optional<std::string> encrypted_secret_private_key;
    std::optional<cxcrypto::Ed25519Signature> secret_sharer_signature;
    std::optional<cxcrypto::Ed25519Signature> secret_signature;
    std::optional<cxcrypto::Ed25519Signature> item_secret_signature;

    static item_key create(const identity_data& identity, const cxcrypto::ed25519::KeyPair& item,
                           const std::optional<cxcrypto::ed25519::KeyPair>& secret,
                           const std::optional<std::string>& folder_id);
};

// The organisation's copy of the item's keys, for a business user's items.
struct organization_key {
    std::string organization_key_uuid;
    std::string organization_encrypted_item_private_key;
    std::string organization_encrypted_secret_private_key;
    cxcrypto::Ed25519Signature organization_item_signature;
    cxcrypto::Ed25519Signature organization_secret_signature;

    // The identity must carry organisation data.
    static organization_key create(const identity_data& identity,
                                   const cxcrypto::ed25519::KeyPair& item,
                                   const cxcrypto::ed25519::KeyPair& secret);
};

struct create_items {
    static constexpr std::string_view kVersion = "1.2.0";

    std::string item_id;
    std::string value;  // B64(encrypt(value key, plain value))
    std::string value_version;
    std::string encrypted_value_key;  // B64(seal(item public key, value key))
    item_type type = item_type::item;
    cxcrypto::Ed25519PublicKey public_key;
    cxcrypto::Ed25519Signature value_signature;
    cxcrypto::Ed25519Signature editor_signature;
    item::item_key item_key;
    std::string version;
    std::string secret;  // B64(encrypt(secret key, "{}"))
    std::string secret_version;
    std::vector<std::byte> encrypted_secret_key;  // seal(secret public key, secret key), 80 bytes
    cxcrypto::Ed25519PublicKey secret_public_key;
    cxcrypto::Ed25519Signature secret_signature;
    cxcrypto::Ed25519Signature secret_editor_signature;
    cxcrypto::Ed25519Signature value_secret_signature;
    std::optional<item::organization_key> organization_key;  // exactly for a business identity

    // Absent key pairs are drawn at random; absent versions become one UTC time text; an absent
    // identifier becomes a fresh version 4 UUID.
    static create_items create(const identity_data& identity, const input_create_items& input,
                               const std::optional<cxcrypto::ed25519::KeyPair>& item_keypair,
                               const std::optional<cxcrypto::ed25519::KeyPair>& secret_keypair,
                               const std::optional<std::string>& folder_id);
    // Opens the existing key pairs first (their signature checks raise
    // SignatureValidationFailed); the new item gets a new identifier, value key and secret key.
    static create_items create(const identity_data& identity, const input_create_items_b64& input);
};

// The target is replaced by the record's object.
void to_json(nlohmann::json& json, const item_key& key);
void to_json(nlohmann::json& json, const organization_key& key);
void to_json(nlohmann::json& json, const create_items& item);

}  // namespace zkapi::vaults_v2::item
