/*
 * Maps a share request and its two kinds of recipient entry to and from JSON objects. Reading
 * ShareItemModel also reads the nested entries through its vector fields, and writing goes the
 * same way back. The read and write of a type must name the same keys with the same required or
 * optional choice, or a record would not survive a round trip.
 */
#include "sharing/records/ShareItemModel.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

ShareWithUserModel ShareWithUserModel::read(const JsonObjectReader& r) {
    // The values fill the members by position, so their order must follow the declaration. Most
    // are plain strings, and swapping two of the same type would compile and silently exchange
    // their contents.
    return {r.required<std::string>("email"),
            r.required<std::string>("identity_key_id"),
            r.required<std::string>("encrypted_item_private_key"),
            r.required<std::string>("item_signature"),
            r.optional<std::string>("sharer_signature"),
            r.optional<std::string>("folder_id"),
            r.required<std::string>("dek_info"),
            r.optional<std::string>("encrypted_secret_private_key"),
            r.optional<std::string>("item_secret_signature"),
            r.optional<std::string>("secret_sharer_signature"),
            r.optional<std::string>("secret_signature"),
            r.required<std::string>("version")};
}

void ShareWithUserModel::write(JsonObjectWriter& w) const {
    w.required("email", email);
    w.required("identity_key_id", identityKeyId);
    w.required("encrypted_item_private_key", encryptedItemPrivateKey);
    w.required("item_signature", itemSignature);
    w.optional("sharer_signature", sharerSignature);
    w.optional("folder_id", folderId);
    w.required("dek_info", dekInfo);
    // The four secret fields are handled one by one; nothing here checks that they are present
    // together, so a caller has to fill them as a group.
    w.optional("encrypted_secret_private_key", encryptedSecretPrivateKey);
    w.optional("item_secret_signature", itemSecretSignature);
    w.optional("secret_sharer_signature", secretSharerSignature);
    w.optional("secret_signature", secretSignature);
    w.required("version", version);
}

ShareWithPendingUserModel ShareWithPendingUserModel::read(const JsonObjectReader& r) {
    return {r.required<std::string>("email"), r.required<std::string>("signature"),
            r.required<std::string>("dek_info"), r.required<std::string>("version")};
}

void ShareWithPendingUserModel::write(JsonObjectWriter& w) const {
    w.required("email", email);
    w.required("signature", signature);
    w.required("dek_info", dekInfo);
    w.required("version", version);
}

ShareItemModel ShareItemModel::read(const JsonObjectReader& r) {
    return {r.required<std::string>("item_id"),
            r.required<std::string>("sharer_identity_key_id"),
            r.required<std::string>("sharer_email"),
            r.required<std::string>("locker_name"),
            r.optional<std::vector<ShareWithUserModel>>("keys"),
            r.optional<std::vector<ShareWithPendingUserModel>>("pending")};
}

void ShareItemModel::write(JsonObjectWriter& w) const {
    w.required("item_id", itemId);
    w.required("sharer_identity_key_id", sharerIdentityKeyId);
    w.required("sharer_email", sharerEmail);
    w.required("locker_name", lockerName);
    w.optional("keys", keys);
    // The JSON key is "pending" although the member is named pendings; read uses the same key.
    w.optional("pending", pendings);
}

}  // namespace api
