#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace api::detail {

// The members that every item-key record shares (own entry, update entry, organisation entry),
// as (JSON key, member) pairs, so their keys are spelled once.

template <typename Key>
constexpr auto grantMembers() {
    return std::to_array<std::pair<std::string_view, std::string Key::*>>({
        {"identity_key_id", &Key::identityKeyId},
        {"encrypted_item_private_key", &Key::encryptedItemPrivateKey},
        {"item_signature", &Key::itemSignature},
        {"sharer_signature", &Key::sharerSignature},
        {"dek_info", &Key::dekInfo},
        {"version", &Key::version},
    });
}

// Required texts in the organisation's entry, optional ones in the user's entries.
template <typename Key, typename Text>
constexpr auto secretGrantMembers() {
    return std::to_array<std::pair<std::string_view, Text Key::*>>({
        {"encrypted_secret_private_key", &Key::encryptedSecretPrivateKey},
        {"item_secret_signature", &Key::itemSecretSignature},
        {"secret_sharer_signature", &Key::secretSharerSignature},
        {"secret_signature", &Key::secretSignature},
        {"folder_id", &Key::folderId},
    });
}

}  // namespace api::detail
