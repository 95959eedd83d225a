#include "api/records/LockerKey.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

template <typename Form>
BasicLockerKey<Form> BasicLockerKey<Form>::read(const JsonObjectReader& r) {
    using Text = std::string;
    BasicLockerKey key;
    key.identityKeyID = r.required<Text>("identity_key_id");
    key.sharerIdentityKeyID = r.required<Text>("sharer_identity_key_id");
    key.userID = r.optional<std::int64_t>("user_id");
    key.sharerUserID = r.required<std::int64_t>("sharer_user_id");
    key.encryptedItemPrivateKey = r.optional<Text>("encrypted_item_private_key");
    key.status = r.optional<typename Form::Status>("status");
    key.itemSignature = r.optional<Text>("item_signature");
    key.sharerSignature = r.optional<Text>("sharer_signature");
    key.publicKey = r.optional<Text>("public_key");
    key.dekInfo = r.optional<Text>("dek_info");
    key.version = r.optional<Text>("version");
    key.updatedAt = r.required<Text>("updated_at");
    key.deletedAt = r.optional<Text>("deleted_at");
    key.itemAcls = r.optional<std::vector<typename Form::Acl>>("item_acls");
    key.folderID = r.optional<Text>("folder_id");
    key.encryptedSecretPrivateKey = r.optional<Text>("encrypted_secret_private_key");
    key.secretSignature = r.optional<Text>("secret_signature");
    key.itemSecretSignature = r.optional<Text>("item_secret_signature");
    key.secretSharerSignature = r.optional<Text>("secret_sharer_signature");
    key.email = r.optional<Text>("email");
    key.organizationUserStatus = r.optional<Text>("organization_user_status");
    key.sharerEmail = r.required<Text>("sharer_email");
    key.sharerOrganizationUserStatus = r.optional<Text>("sharer_organization_user_status");
    return key;
}

template <typename Form>
void BasicLockerKey<Form>::write(JsonObjectWriter& w) const {
    w.required("identity_key_id", identityKeyID);
    w.required("sharer_identity_key_id", sharerIdentityKeyID);
    w.optional("user_id", userID);
    w.required("sharer_user_id", sharerUserID);
    w.optional("encrypted_item_private_key", encryptedItemPrivateKey);
    w.optional("status", status);
    w.optional("item_signature", itemSignature);
    w.optional("sharer_signature", sharerSignature);
    w.optional("public_key", publicKey);
    w.optional("dek_info", dekInfo);
    w.optional("version", version);
    w.required("updated_at", updatedAt);
    w.optional("deleted_at", deletedAt);
    w.optional("item_acls", itemAcls);
    w.optional("folder_id", folderID);
    w.optional("encrypted_secret_private_key", encryptedSecretPrivateKey);
    w.optional("secret_signature", secretSignature);
    w.optional("item_secret_signature", itemSecretSignature);
    w.optional("secret_sharer_signature", secretSharerSignature);
    w.optional("email", email);
    w.optional("organization_user_status", organizationUserStatus);
    w.required("sharer_email", sharerEmail);
    w.optional("sharer_organization_user_status", sharerOrganizationUserStatus);
}

template struct BasicLockerKey<StrictForm>;
template struct BasicLockerKey<LenientForm>;

}  // namespace api
