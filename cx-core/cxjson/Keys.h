/*
 * Holds JSON member names as compile-time constants, grouped by the kind of record they occur in,
 * and declares the look-up from a name to its missing-member code. The look-up goes by text alone,
 * so constants with equal text in different namespaces share one code, whatever record was being
 * read. Changing a constant's text changes both the member it addresses and the row it matches;
 * without a matching row in Keys.cpp, a missing member is reported as 1099.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cxjson::keys {

// The missing-member error code of every JSON key the core library reads; filled once, read-only
// after.
const std::unordered_map<std::string, std::uint32_t>& jsonKeyToErrorCode();

// The code of a missing member: its row of the table, or CxJsonException::UnlistedFieldMissing.
std::uint32_t errorCodeForKey(std::string_view key);

namespace cloudstorage {
// The same text as in treemetadatanode and item, so a missing id gives 1024 for all three groups.
inline constexpr std::string_view kIdKey = "id";
inline constexpr std::string_view kUrlKey = "url";
inline constexpr std::string_view kPathKey = "path";
inline constexpr std::string_view kSizeKey = "size";
inline constexpr std::string_view kChecksumKey = "checksum";
inline constexpr std::string_view kCreatedAtKey = "created_at";
inline constexpr std::string_view kAvailableKey = "available";
inline constexpr std::string_view kUsedKey = "used";
inline constexpr std::string_view kLimitKey = "limit";
inline constexpr std::string_view kDownloadsKey = "downloads";
inline constexpr std::string_view kUploadsKey = "uploads";
// Easily confused with the next two names, but each has its own code: upload_id 1075,
// uploaded_objects 1077, uploaded_object_id 1076.
inline constexpr std::string_view kUploadIdKey = "upload_id";
inline constexpr std::string_view kUploadedObjectsKey = "uploaded_objects";
inline constexpr std::string_view kUploadedObjectIdKey = "uploaded_object_id";
inline constexpr std::string_view kUploadPartsKey = "upload_parts";
inline constexpr std::string_view kPartNumberKey = "part_number";
inline constexpr std::string_view kUploadableObjectsKey = "uploadable_objects";
inline constexpr std::string_view kNextKey = "next";
inline constexpr std::string_view kNextcloudPathKey = "nextcloud_path";
// Mixed case, unlike nextcloud_path above. Look-ups are case-sensitive, so the spelling has to
// match both the JSON and the row for 1045.
inline constexpr std::string_view kNextCloudObjectDownloadsKey = "nextCloudObjectDownloads";
// Equal to item::kItemsKey, so both give 1034, the first of the two rows for items.
inline constexpr std::string_view kItemsKey = "items";
// page and pages give the same code, 1050; only the error message, which contains the key, tells
// them apart.
inline constexpr std::string_view kPageKey = "page";
inline constexpr std::string_view kPagesKey = "pages";
inline constexpr std::string_view kMetadataKey = "metadata";
}  // namespace cloudstorage

namespace treemetadata {
// version recurs in the item group and gives 1086 in both, so the code alone does not show which
// kind of record was incomplete.
inline constexpr std::string_view kVersionKey = "version";
inline constexpr std::string_view kTreeKey = "tree";
inline constexpr std::string_view kTypeKey = "type";
inline constexpr std::string_view kIconsKey = "icons";
}  // namespace treemetadata

namespace treemetadatanode {
inline constexpr std::string_view kIdKey = "id";
inline constexpr std::string_view kTypeKey = "type";
inline constexpr std::string_view kPathKey = "path";
inline constexpr std::string_view kSizeKey = "size";
inline constexpr std::string_view kModtimeKey = "modtime";
inline constexpr std::string_view kChecksumKey = "checksum";
// Camel case is part of the name: is_deleted would match no row and give 1099.
inline constexpr std::string_view kIsDeletedKey = "isDeleted";
// iv, tag and key have codes of their own, 1035, 1071 and 1036, so an error shows which of them is
// absent.
inline constexpr std::string_view kIvKey = "iv";
inline constexpr std::string_view kTagKey = "tag";
inline constexpr std::string_view kKeyKey = "key";
inline constexpr std::string_view kIconsKey = "icons";
inline constexpr std::string_view kMetadataKey = "metadata";
}  // namespace treemetadatanode

namespace item {
// The identity key ids differ by prefix and by code: identity_key_id 1088, sharer_identity_key_id
// 1064, editor_identity_key_id 1015.
inline constexpr std::string_view kIdentityKeyIdKey = "identity_key_id";
inline constexpr std::string_view kSharerIdentityKeyIdKey = "sharer_identity_key_id";
inline constexpr std::string_view kItemIdKey = "item_id";
// Not interchangeable with the longer names in this group: version is 1086, value_version 1085,
// secret_version 1061 and the plural item_versions 1033.
inline constexpr std::string_view kVersionKey = "version";
inline constexpr std::string_view kIdKey = "id";
inline constexpr std::string_view kTypeKey = "type";
inline constexpr std::string_view kPublicKeyKey = "public_key";
inline constexpr std::string_view kEncryptedItemPrivateKeyKey = "encrypted_item_private_key";
// Many signature names in this group differ by one word, and each has its own code: item_signature
// 1032, item_secret_signature 1031, secret_signature 1060, plain signature 1068. A mix-up still
// compiles and shows only as a wrong member or code at run time.
inline constexpr std::string_view kItemSignatureKey = "item_signature";
inline constexpr std::string_view kEncryptedValueKeyKey = "encrypted_value_key";
inline constexpr std::string_view kSecretPublicKeyKey = "secret_public_key";
inline constexpr std::string_view kEncryptedSecretPrivateKeyKey = "encrypted_secret_private_key";
inline constexpr std::string_view kSecretSignatureKey = "secret_signature";
inline constexpr std::string_view kItemVersionsKey = "item_versions";
inline constexpr std::string_view kFolderIdKey = "folder_id";
inline constexpr std::string_view kKeysKey = "keys";
inline constexpr std::string_view kItemKeyKey = "item_key";
inline constexpr std::string_view kValueVersionKey = "value_version";
inline constexpr std::string_view kItemsKey = "items";
inline constexpr std::string_view kValueKey = "value";
inline constexpr std::string_view kValueSignatureKey = "value_signature";
inline constexpr std::string_view kEditorSignatureKey = "editor_signature";
inline constexpr std::string_view kDekInfoKey = "dek_info";
inline constexpr std::string_view kUpdatedAtKey = "updated_at";
inline constexpr std::string_view kLastUsedAtKey = "last_used_at";
inline constexpr std::string_view kCreatedAtKey = "created_at";
inline constexpr std::string_view kEmailKey = "email";
inline constexpr std::string_view kOrganizationUserStatusKey = "organization_user_status";
inline constexpr std::string_view kSharerEmailKey = "sharer_email";
inline constexpr std::string_view kSharerOrganizationUserStatusKey =
    "sharer_organization_user_status";
inline constexpr std::string_view kStatusKey = "status";
inline constexpr std::string_view kSharerSignatureKey = "sharer_signature";
// deleted_at (1012), item_deleted_at (1028) and identity_key_item_deleted_at (1025) are separate
// members; a look-up for one does not find another.
inline constexpr std::string_view kDeletedAtKey = "deleted_at";
inline constexpr std::string_view kItemAclsKey = "item_acls";
inline constexpr std::string_view kSignatureKey = "signature";
inline constexpr std::string_view kAclsKey = "acls";
inline constexpr std::string_view kPendingSharesKey = "pending_shares";
inline constexpr std::string_view kEditorIdentityKeyIdKey = "editor_identity_key_id";
inline constexpr std::string_view kSharerUserIdKey = "sharer_user_id";
inline constexpr std::string_view kUserIdKey = "user_id";
inline constexpr std::string_view kOrganizationKeyUuidKey = "organization_key_uuid";
inline constexpr std::string_view kSecretVersionKey = "secret_version";
inline constexpr std::string_view kItemDeletedAtKey = "item_deleted_at";
inline constexpr std::string_view kIdentityKeyItemDeletedAtKey = "identity_key_item_deleted_at";
inline constexpr std::string_view kItemSecretSignatureKey = "item_secret_signature";
inline constexpr std::string_view kSecretSharerSignatureKey = "secret_sharer_signature";
inline constexpr std::string_view kEncryptedSecretKeyKey = "encrypted_secret_key";
inline constexpr std::string_view kSecretKey = "secret";
inline constexpr std::string_view kSecretEditorSignatureKey = "secret_editor_signature";
inline constexpr std::string_view kValueSecretSignatureKey = "value_secret_signature";
inline constexpr std::string_view kPageKey = "page";
inline constexpr std::string_view kPagesKey = "pages";
// The text is plain shard_url, with code 1062; the extra word is in the constant's name only.
inline constexpr std::string_view kDeprecatedShardUrlKey = "shard_url";
// A second spelling beside user_id. To a look-up they are different members, yet their rows carry
// the same code, 1081.
inline constexpr std::string_view kLegacyUserIdKey = "userId";
// Written only: no reader needs a missing-member code for these.
inline constexpr std::string_view kIdentityIdKey = "identity_id";
// Has no row in Keys.cpp. Code that starts to require this member when reading would report its
// absence as 1099 until a row is added.
inline constexpr std::string_view kWithDeletedKey = "with_deleted";
inline constexpr std::string_view kWithSecretsKey = "with_secrets";
inline constexpr std::string_view kOrganizationEncryptedItemPrivateKeyKey =
    "organization_encrypted_item_private_key";
inline constexpr std::string_view kOrganizationEncryptedSecretPrivateKeyKey =
    "organization_encrypted_secret_private_key";
inline constexpr std::string_view kOrganizationItemSignatureKey = "organization_item_signature";
inline constexpr std::string_view kOrganizationSecretSignatureKey = "organization_secret_signature";
}  // namespace item

namespace locker {
// The texts in this group occur in no other group and their codes are not shared, so a code such
// as 1007 here or 1008 for the signing key points to exactly one member.
inline constexpr std::string_view kContainerEncryptionSecretKeyKey =
    "container_encryption_secret_key";
inline constexpr std::string_view kContainerSigningSecretKeyKey = "container_signing_secret_key";
inline constexpr std::string_view kVolumeKeyKey = "volume_key";
// Has its own code, 1009, apart from config_version with 1006.
inline constexpr std::string_view kCryptoVersionKey = "crypto_version";
inline constexpr std::string_view kConfigVersionKey = "config_version";
inline constexpr std::string_view kNameKey = "name";
inline constexpr std::string_view kMarkedForDeletionKey = "marked_for_deletion";
inline constexpr std::string_view kLockerIdKey = "locker_id";
}  // namespace locker

}  // namespace cxjson::keys
