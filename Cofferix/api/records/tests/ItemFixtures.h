/*
 * Builds the JSON records that the item tests start from, layered so that a full record is its
 * minimal one with optional keys added. Each call returns a fresh value, so a test may erase or
 * replace members without affecting another. Tests also compare written output with these objects,
 * so a key added to an item must be one that the records write back.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace api::testing {

// Real-looking records of the items endpoint, every optional key filled unless named minimal.

inline nlohmann::json minimalItemKey() {
    // These six keys are also the base of fullItemKey, so a change here reaches full items too.
    return {{"identity_key_id", "ik-1"},
            {"encrypted_item_private_key", "ZW5jcnlwdGVk"},
            {"item_signature", "c2ln"},
            {"sharer_signature", "c2hhcmVy"},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1"}};
}

inline nlohmann::json fullItemKey() {
    auto key = minimalItemKey();
    // The update call adds new keys and overwrites equal ones; none of these repeats a minimal
    // key, so the six base values survive.
    key.update({{"status", "accepted"},
                {"encrypted_secret_private_key", "c2VjcmV0"},
                {"item_secret_signature", "aXNz"},
                {"secret_sharer_signature", "c3Nz"},
                {"secret_signature", "c3M="},
                {"folder_id", "root-7"},
                {"email", "Anna@Example.com"},
                {"sharer_email", "owner@example.com"},
                {"item_acls", {"owner"}},
                {"updated_at", "2024-05-01T13:45:10+0000"},
                {"deleted_at", "2024-06-01T00:00:00+0000"}});
    return key;
}

inline nlohmann::json minimalLockerKey() {
    // The ids are text but sharer_user_id is a JSON number. The time has a space and no offset,
    // unlike the other times here, and LockerItem must still write it back unchanged.
    return {{"identity_key_id", "ik-2"},
            {"sharer_identity_key_id", "ik-1"},
            {"sharer_user_id", 42},
            {"updated_at", "2024-05-01 13:45:10"},
            {"sharer_email", "owner@example.com"}};
}

inline nlohmann::json fullLockerKey() {
    auto key = minimalLockerKey();
    // Two strings in braces, as for item_acls, become a JSON array: nlohmann builds an object only
    // if every element is itself a two-element array that starts with a string.
    key.update({{"folder_id", "f-1"},
                {"sharer_organization_user_status", "active"},
                {"user_id", 43},
                {"public_key", "cHVi"},
                {"deleted_at", "2024-06-01T00:00:00+0000"},
                {"item_acls", {"user", "readonly"}},
                {"encrypted_secret_private_key", "ZXNw"},
                {"secret_signature", "c3M="},
                {"item_secret_signature", "aXNz"},
                {"secret_sharer_signature", "c3Nz"},
                {"email", "bob@example.com"},
                {"organization_user_status", "invited"},
                {"encrypted_item_private_key", "ZWlw"},
                {"status", "pending"},
                {"item_signature", "aXM="},
                {"sharer_signature", "c2g="},
                {"dek_info", "XChaCha20-Poly1305-IETF"},
                {"version", "1"}});
    return key;
}

inline nlohmann::json pendingShare() {
    // The acls member may not be null: one bad pending share makes the whole LockerItem fail.
    return {{"identity_key_id", "ik-1"},
            {"email", "new@example.com"},
            {"signature", "c2lnbg=="},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1"},
            {"acls", {"user"}}};
}

inline nlohmann::json organizationKey() {
    // Tests erase one key from this record to break an item: LockerItem fails without
    // secret_signature, NoShareLockerItem without folder_id.
    return {{"identity_key_id", "org-ik"},
            {"encrypted_item_private_key", "b2VpcA=="},
            {"item_signature", "b2lz"},
            {"sharer_signature", "b3Nz"},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1"},
            {"encrypted_secret_private_key", "b2VzcA=="},
            {"item_secret_signature", "b2lzcw=="},
            {"secret_sharer_signature", "b3Nzcw=="},
            {"secret_signature", "b3Nz"},
            {"folder_id", "org-root"}};
}

inline nlohmann::json minimalItem(const std::string& id = "item-A") {
    // Keep optional keys out of this record: tests expect keys, pending_shares, secret and
    // organization_key to be absent after decoding it. Versions are text, not numbers.
    return {{"item_id", id},
            {"value", "dmFsdWU="},
            {"encrypted_value_key", "ZXZr"},
            {"type", "folder"},
            {"public_key", "cGs="},
            {"value_signature", "dnM="},
            {"editor_signature", "ZXM="},
            {"dek_info", "XChaCha20-Poly1305-IETF"},
            {"version", "1"},
            {"value_version", "2"},
            {"item_key", minimalItemKey()}};
}

inline nlohmann::json fullItem(const std::string& id = "item-A") {
    auto item = minimalItem(id);
    // The update replaces item_key as a whole and does not merge into it, so the full key must
    // itself contain the minimal one. Tests address the nested keys by position: keys[0] is the
    // full one, with status pending, and keys[1] is the minimal one without a status.
    item.update({{"item_key", fullItemKey()},
                 {"keys", {fullLockerKey(), minimalLockerKey()}},
                 {"pending_shares", {pendingShare()}},
                 {"updated_at", "2024-05-01T13:45:10+0000"},
                 {"deleted_at", "2024-05-02T13:45:10+0000"},
                 {"last_used_at", "2024-05-03T13:45:10+0000"},
                 {"item_deleted_at", "2024-05-04T13:45:10+0000"},
                 {"secret", "c2VjcmV0"},
                 {"encrypted_secret_key", "ZXNr"},
                 {"secret_public_key", "c3Br"},
                 {"secret_signature", "c3M="},
                 {"secret_editor_signature", "c2Vz"},
                 {"value_secret_signature", "dnNz"},
                 {"secret_version", "1"},
                 {"organization_key_uuid", "org-ik"},
                 {"organization_encrypted_item_private_key", "b2VpcA=="},
                 {"organization_encrypted_secret_private_key", "b2VzcA=="},
                 {"organization_item_signature", "b2lz"},
                 {"organization_secret_signature", "b3Nz"},
                 {"organization_key", organizationKey()}});
    return item;
}

inline nlohmann::json removedShare(const std::string& id) {
    // The marker text is what makes this a removed share and not a broken item, since value and
    // item_key are missing. The optional times are left out so that tests can add them.
    return {{"item_id", id}, {"type", "folder"}, {"identity_key_item_deleted_at", "2024-05-01"}};
}

}  // namespace api::testing
