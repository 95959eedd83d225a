#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "zkapi/Utils.h"
#include "zkapi/identity/IdentityData.h"

// The records of item updates, deletions and listings, signed by the writing identity. Opening
// an item's existing keys raises ZkApiException SignatureValidationFailed and the CryptoException
// of the decoders and sealed boxes; the time text can raise FailedToReadTime or
// FailedToConvertTime. Pure functions over values, safe from any thread.
namespace zkapi::vaults_v2::item {

// A new plain value written straight into its place: exactly `size` bytes, by `write`, which is
// handed that place. A large value then needs no room of its own besides the request body.
struct value_writer {
    std::size_t size = 0;
    std::function<void(std::span<std::byte>)> write;
};

// The current Base64 texts of an item, and its new plain value (`value`, or `write_value` when
// set). The item's current value and its
// signature are checked to open with the value key before the new value is sealed with it:
// a value key the service swapped in would otherwise receive the new value.
struct input_update_items {
    std::string item_id;
    std::string public_key;
    std::string encrypted_item_private_key;
    std::string item_signature;
    std::string encrypted_value_key;
    std::string current_value;
    std::string current_value_signature;
    std::vector<std::byte> value;
    std::string value_version;
    std::string version;
    std::optional<value_writer> write_value;
};

struct update_items {
    std::string item_id;
    std::string identity_key_id;
    std::string value;  // B64(encrypt(the item's own value key, new value))
    std::string value_version;
    cxcrypto::Ed25519Signature value_signature;
    cxcrypto::Ed25519Signature editor_signature;
    std::string version;

    static update_items create(const identity::identity_data& identity,
                               const input_update_items& input);
    // The request body of the one update (a JSON array of its object, members as to_json
    // writes them), its value sealed, encoded and signed in the body's own buffer. The current
    // value goes once checked and the plain value once sealed, so a large value is never held
    // in more than the body and its plain form. Raises what create raises.
    static std::string body(const identity::identity_data& identity, input_update_items&& input);
};

// The keys of an existing item, as Base64 texts.
struct encrypted_item {
    std::string item_id;
    std::string public_key;
    std::string encrypted_item_private_key;
    std::string item_signature;
    std::string encrypted_value_key;
};

// A deletion is a signed overwrite of the value with one zero byte.
struct delete_items {
    std::string item_id;
    std::string identity_key_id;
    std::string value;
    std::string value_version;
    cxcrypto::Ed25519Signature value_signature;
    cxcrypto::Ed25519Signature editor_signature;

    // An absent value version becomes the current UTC time text.
    static delete_items create(const identity::identity_data& identity, const encrypted_item& item,
                               const std::optional<std::string>& value_version);
};

struct input_get_items {
    std::vector<item_type> type;
    std::optional<std::string> updated_at;
    std::optional<bool> with_deleted;
    std::optional<bool> with_secrets;
    std::optional<std::uint32_t> page;
};

struct get_items {
    std::string identity_id;
    std::vector<item_type> type;
    std::optional<std::string> updated_at;
    std::optional<bool> with_deleted;
    std::optional<bool> with_secrets;
    std::optional<std::uint32_t> page;

    static get_items create(const identity::identity_data& identity, const input_get_items& input);
};

// The target is replaced by the record's object; absent optionals leave no key.
void to_json(nlohmann::json& json, const update_items& item);
// The same, moving the value text in: a tree item's value is the size of the whole tree.
void to_json(nlohmann::json& json, update_items&& item);
void to_json(nlohmann::json& json, const delete_items& item);
void to_json(nlohmann::json& json, const get_items& items);

}  // namespace zkapi::vaults_v2::item
