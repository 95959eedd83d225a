#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxrecords/LockerItem.h"
#include "cxutil/Version.h"
#include "cxuuid/Uuid.h"
#include "zkapi/Utils.h"

// The item records of the vaults items endpoint: ciphertext, wrapped keys and signatures as
// bytes, time stamps and version texts exactly as received. Plain values.
//
// Reading raises cxjson::CxJsonException (a missing key: that key's code and "{} field is
// missing"; a wrong JSON type: 1000), cxcrypto::CryptoException 2000 (Base64 that is not the
// canonical standard form, or of the wrong length), cxuuid::UuidException, and
// cxcore::CxCoreException 2029 (item type), 2034 (share role) or 2008 (a shape the JSON library
// itself refuses, such as a role that is no text). A failed reading leaves a
// partly filled record that the caller discards. Because only canonical Base64 is accepted, a
// record written back gives the very texts it was read from.
namespace cxcore::vaults_v2 {

using Bytes = std::vector<std::byte>;

// One recipient's copy of an item's private key and the grant that signs it.
struct ItemKey {
    std::optional<std::string> email;
    std::optional<std::string> organizationUserStatus;
    cxuuid::Uuid identityKeyId{};
    std::string sharerEmail;
    std::optional<std::string> sharerOrganizationUserStatus;
    cxuuid::Uuid sharerIdentityKeyId{};
    Bytes encryptedItemPrivateKey;
    std::string status;
    cxcrypto::Ed25519Signature itemSignature;
    cxcrypto::Ed25519Signature sharerSignature;
    std::string dekInfo;
    cxutil::Version version;
    std::string updatedAt;
    std::optional<std::string> deletedAt;
    std::vector<ShareRole> itemAcls;
    std::optional<cxuuid::Uuid> folderId;
    std::optional<cxcrypto::Ed25519PublicKey> publicKey;
    std::int64_t sharerUserId = 0;
    std::optional<std::int64_t> userId;
    std::optional<Bytes> encryptedSecretPrivateKey;
    std::optional<cxcrypto::Ed25519Signature> secretSignature;
    std::optional<cxcrypto::Ed25519Signature> itemSecretSignature;
    std::optional<cxcrypto::Ed25519Signature> secretSharerSignature;
};

// A share that waits for its recipient to accept it.
struct PendingShare {
    cxuuid::Uuid identityKeyId{};
    std::string email;
    cxcrypto::Ed25519Signature signature;
    std::optional<std::string> deletedAt;
    std::string dekInfo;
    cxutil::Version version;
    std::vector<ShareRole> acls;
};

struct VaultsItem {
    cxuuid::Uuid itemId{};
    Bytes value;  // encrypted
    Bytes encryptedValueKey;
    zkapi::item_type type = zkapi::item_type::item;
    cxcrypto::Ed25519PublicKey publicKey;
    cxcrypto::Ed25519Signature valueSignature;
    cxcrypto::Ed25519Signature editorSignature;
    std::string dekInfo;
    cxutil::Version version;
    std::string valueVersion;
    std::string updatedAt;
    std::optional<std::string> deletedAt;
    std::string lastUsedAt;
    std::optional<ItemKey> itemKey;  // the current user's key
    std::vector<ItemKey> keys;
    std::vector<PendingShare> pendingShares;
    cxuuid::Uuid editorIdentityKeyId{};
    std::optional<cxuuid::Uuid> organizationKeyUuid;
    std::string secretVersion;
    std::optional<cxcrypto::Ed25519PublicKey> secretPublicKey;
    std::optional<Bytes> encryptedSecretKey;
    std::optional<Bytes> secret;
    std::optional<cxcrypto::Ed25519Signature> secretEditorSignature;
    std::optional<cxcrypto::Ed25519Signature> secretSignature;
    std::optional<cxcrypto::Ed25519Signature> valueSecretSignature;
};

// What a listing gives for an item the user can no longer open as one.
struct VaultsDeletedItem {
    cxuuid::Uuid itemId{};
    zkapi::item_type type = zkapi::item_type::item;
    std::string updatedAt;
    std::string itemDeletedAt;
    std::optional<std::string> identityKeyItemDeletedAt;
};

struct VaultsPagedItems {
    std::vector<VaultsItem> items;
    std::vector<VaultsDeletedItem> deletedItems;
};

// "item", "folder", "option"; anything else raises CxCoreException 2029 "Invalid item type: {}".
zkapi::item_type itemTypeFromString(std::string_view text);

void from_json(const nlohmann::json& json, ItemKey& key);
void to_json(nlohmann::json& json, const ItemKey& key);
void from_json(const nlohmann::json& json, PendingShare& share);
void to_json(nlohmann::json& json, const PendingShare& share);
void from_json(const nlohmann::json& json, VaultsItem& item);
void to_json(nlohmann::json& json, const VaultsItem& item);
void from_json(const nlohmann::json& json, VaultsDeletedItem& item);
void to_json(nlohmann::json& json, const VaultsDeletedItem& item);
// JSON null is the empty key.
void from_json(const nlohmann::json& json, std::optional<ItemKey>& key);
void to_json(nlohmann::json& json, const std::optional<ItemKey>& key);
// From the array of the items of every page: an element that names an unsupported item type or
// role (2029, 2034) becomes a deleted item; any other failure fails the whole listing.
void from_json(const nlohmann::json& json, VaultsPagedItems& items);
// {"items": [the items, then the deleted items]}.
void to_json(nlohmann::json& json, const VaultsPagedItems& items);

}  // namespace cxcore::vaults_v2
