/*
 * Describes one locker item as plain data: the item, the key entries of the users who hold it and
 * the shares not yet taken up. LockerItem owns its ItemKey and PendingShare records by value, so
 * copying an item copies every key and signature below it, and moving is the cheaper way to pass
 * one on. No constructor verifies a signature, parses a time or compares ids; the records keep
 * what they are given. An optional field tells an absent value apart from an empty one.
 */
#pragma once

// A locker's item in the account service with its key entries and pending shares. Only public
// keys, signatures and encrypted keys: every field shows in the description.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cxcore {

// A user's right on a locker, numbered as the interface numbers it.
enum class ShareRole : std::int32_t {
    // Zero is the owner, so a value-initialised ShareRole{} means the widest right; set the role
    // explicitly. Larger numbers mean fewer rights here, so a comparison with < reads the other
    // way round from what one may expect.
    owner = 0,
    user = 1,
    readonly = 2,
};

// One key entry of an item, naming both the user it is for and the user who shared it. Many
// neighbouring arguments have the same type, so a swapped pair compiles; compare a call with the
// parameter list name by name.
struct ItemKey {
    ItemKey(std::optional<std::string> email, std::optional<std::string> organizationUserStatus,
            std::string identityKeyId, std::string sharerEmail,
            std::optional<std::string> sharerOrganizationUserStatus,
            std::string sharerIdentityKeyId, std::vector<std::uint8_t> encryptedItemPrivateKey,
            std::string status, std::vector<std::uint8_t> itemSignature,
            std::vector<std::uint8_t> sharerSignature, std::string dekInfo, std::string version,
            std::string updatedAt, std::optional<std::string> deletedAt,
            std::vector<ShareRole> itemAcls, std::optional<std::string> folderId,
            std::optional<std::vector<std::uint8_t>> publicKey, std::int64_t sharerUserId,
            std::optional<std::int64_t> userId,
            std::optional<std::vector<std::uint8_t>> encryptedSecretPrivateKey,
            std::optional<std::vector<std::uint8_t>> secretSignature,
            std::optional<std::vector<std::uint8_t>> itemSecretSignature,
            std::optional<std::vector<std::uint8_t>> secretSharerSignature)
        : email(std::move(email)),
          organizationUserStatus(std::move(organizationUserStatus)),
          identityKeyId(std::move(identityKeyId)),
          sharerEmail(std::move(sharerEmail)),
          sharerOrganizationUserStatus(std::move(sharerOrganizationUserStatus)),
          sharerIdentityKeyId(std::move(sharerIdentityKeyId)),
          encryptedItemPrivateKey(std::move(encryptedItemPrivateKey)),
          status(std::move(status)),
          itemSignature(std::move(itemSignature)),
          sharerSignature(std::move(sharerSignature)),
          dekInfo(std::move(dekInfo)),
          version(std::move(version)),
          updatedAt(std::move(updatedAt)),
          deletedAt(std::move(deletedAt)),
          itemAcls(std::move(itemAcls)),
          folderId(std::move(folderId)),
          publicKey(std::move(publicKey)),
          sharerUserId(sharerUserId),
          userId(std::move(userId)),
          encryptedSecretPrivateKey(std::move(encryptedSecretPrivateKey)),
          secretSignature(std::move(secretSignature)),
          itemSecretSignature(std::move(itemSecretSignature)),
          secretSharerSignature(std::move(secretSharerSignature)) {}

    // May be absent, whereas sharerEmail is required; the same holds for userId and sharerUserId.
    // Code that looks up the entry's user must handle an entry with neither email nor userId.
    std::optional<std::string> email;
    std::optional<std::string> organizationUserStatus;
    std::string identityKeyId;
    std::string sharerEmail;
    std::optional<std::string> sharerOrganizationUserStatus;
    std::string sharerIdentityKeyId;
    std::vector<std::uint8_t> encryptedItemPrivateKey;
    std::string status;
    std::vector<std::uint8_t> itemSignature;
    std::vector<std::uint8_t> sharerSignature;
    std::string dekInfo;
    std::string version;
    // Kept as text and not parsed here, so this record promises nothing about its format or its
    // sort order.
    std::string updatedAt;
    // Test has_value() and not the text: a present but empty string is still a value.
    std::optional<std::string> deletedAt;
    // A list and not a single role; it may be empty or repeat a role, as nothing here filters it.
    std::vector<ShareRole> itemAcls;
    std::optional<std::string> folderId;
    std::optional<std::vector<std::uint8_t>> publicKey;
    std::int64_t sharerUserId;
    std::optional<std::int64_t> userId;
    // This and the three fields after it share one type and stand in the same order in the
    // constructor. Each is optional by itself, so the presence of one does not prove that the
    // others are there.
    std::optional<std::vector<std::uint8_t>> encryptedSecretPrivateKey;
    std::optional<std::vector<std::uint8_t>> secretSignature;
    std::optional<std::vector<std::uint8_t>> itemSecretSignature;
    std::optional<std::vector<std::uint8_t>> secretSharerSignature;
};

// A share that is still waiting. It overlaps with ItemKey but has no encrypted private key and no
// sharer fields, so it cannot stand in for a key entry.
struct PendingShare {
    PendingShare(std::string identityKeyId, std::string email, std::vector<std::uint8_t> signature,
                 std::optional<std::string> deletedAt, std::string dekInfo, std::string version,
                 std::vector<ShareRole> acls)
        : identityKeyId(std::move(identityKeyId)),
          email(std::move(email)),
          signature(std::move(signature)),
          deletedAt(std::move(deletedAt)),
          dekInfo(std::move(dekInfo)),
          version(std::move(version)),
          acls(std::move(acls)) {}

    std::string identityKeyId;
    // Required here, while ItemKey::email is optional; moving a value from there to here needs a
    // decision for the empty case.
    std::string email;
    std::vector<std::uint8_t> signature;
    std::optional<std::string> deletedAt;
    std::string dekInfo;
    std::string version;
    std::vector<ShareRole> acls;
};

// The item itself. ItemKey must be defined above it, because std::optional<ItemKey> needs the
// complete type.
struct LockerItem {
    LockerItem(std::string itemId, std::vector<std::uint8_t> encryptedValueKey,
               std::vector<std::uint8_t> publicKey, std::vector<std::uint8_t> valueSignature,
               std::vector<std::uint8_t> editorSignature, std::string dekInfo, std::string version,
               std::string valueVersion, std::string updateAt, std::optional<std::string> deletedAt,
               std::string lastUsedAt, std::optional<ItemKey> itemKey, std::vector<ItemKey> keys,
               std::vector<PendingShare> pendingShares, std::string editorIdentityKeyId,
               std::optional<std::string> organizationKeyUuid, std::string secretVersion,
               std::optional<std::vector<std::uint8_t>> secretPublicKey,
               std::optional<std::vector<std::uint8_t>> encryptedSecretKey,
               std::optional<std::vector<std::uint8_t>> secret,
               std::optional<std::vector<std::uint8_t>> secretEditorSignature,
               std::optional<std::vector<std::uint8_t>> secretSignature,
               std::optional<std::vector<std::uint8_t>> valueSecretSignature)
        : itemId(std::move(itemId)),
          encryptedValueKey(std::move(encryptedValueKey)),
          publicKey(std::move(publicKey)),
          valueSignature(std::move(valueSignature)),
          editorSignature(std::move(editorSignature)),
          dekInfo(std::move(dekInfo)),
          version(std::move(version)),
          valueVersion(std::move(valueVersion)),
          updateAt(std::move(updateAt)),
          deletedAt(std::move(deletedAt)),
          lastUsedAt(std::move(lastUsedAt)),
          itemKey(std::move(itemKey)),
          keys(std::move(keys)),
          pendingShares(std::move(pendingShares)),
          editorIdentityKeyId(std::move(editorIdentityKeyId)),
          organizationKeyUuid(std::move(organizationKeyUuid)),
          secretVersion(std::move(secretVersion)),
          secretPublicKey(std::move(secretPublicKey)),
          encryptedSecretKey(std::move(encryptedSecretKey)),
          secret(std::move(secret)),
          secretEditorSignature(std::move(secretEditorSignature)),
          secretSignature(std::move(secretSignature)),
          valueSecretSignature(std::move(valueSecretSignature)) {}

    std::string itemId;
    // The first of four byte lists in a row, followed by four strings in a row; within each run
    // the order of the arguments is the only thing that tells them apart.
    std::vector<std::uint8_t> encryptedValueKey;
    std::vector<std::uint8_t> publicKey;
    std::vector<std::uint8_t> valueSignature;
    std::vector<std::uint8_t> editorSignature;
    std::string dekInfo;
    std::string version;
    std::string valueVersion;
    std::string updateAt;
    std::optional<std::string> deletedAt;
    std::string lastUsedAt;
    // A single entry beside the keys list. Nothing here makes sure that it also occurs in keys, or
    // that keys is filled when it is set, so code reads the one it needs and does not infer the
    // other.
    std::optional<ItemKey> itemKey;
    std::vector<ItemKey> keys;
    std::vector<PendingShare> pendingShares;
    std::string editorIdentityKeyId;
    std::optional<std::string> organizationKeyUuid;
    // A plain string although the six fields after it are optional, so it exists even when none of
    // them does; test the field you need and not this one.
    std::string secretVersion;
    std::optional<std::vector<std::uint8_t>> secretPublicKey;
    std::optional<std::vector<std::uint8_t>> encryptedSecretKey;
    std::optional<std::vector<std::uint8_t>> secret;
    std::optional<std::vector<std::uint8_t>> secretEditorSignature;
    std::optional<std::vector<std::uint8_t>> secretSignature;
    std::optional<std::vector<std::uint8_t>> valueSecretSignature;
};

}  // namespace cxcore
