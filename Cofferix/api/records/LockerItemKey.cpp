#include "api/records/LockerItemKey.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

template <typename Form>
BasicLockerItemKey<Form>::BasicLockerItemKey(
    std::string identityKeyId, std::string encryptedItemPrivateKey, std::optional<Status> status,
    std::string itemSignature, std::string sharerSignature, std::string dekInfo,
    std::string version, std::optional<std::string> encryptedSecretPrivateKey,
    std::optional<std::string> itemSecretSignature,
    std::optional<std::string> secretSharerSignature, std::optional<std::string> secretSignature,
    std::optional<std::string> folderId, std::optional<std::string> email,
    std::optional<std::string> sharerEmail, std::optional<std::vector<Acl>> itemAcls,
    std::optional<std::string> updatedAt, std::optional<std::string> deletedAt)
    : identityKeyId(std::move(identityKeyId)),
      encryptedItemPrivateKey(std::move(encryptedItemPrivateKey)),
      status(std::move(status)),
      itemSignature(std::move(itemSignature)),
      sharerSignature(std::move(sharerSignature)),
      dekInfo(std::move(dekInfo)),
      version(std::move(version)),
      encryptedSecretPrivateKey(std::move(encryptedSecretPrivateKey)),
      itemSecretSignature(std::move(itemSecretSignature)),
      secretSharerSignature(std::move(secretSharerSignature)),
      secretSignature(std::move(secretSignature)),
      folderId(std::move(folderId)),
      email(std::move(email)),
      sharerEmail(std::move(sharerEmail)),
      itemAcls(std::move(itemAcls)),
      updatedAt(std::move(updatedAt)),
      deletedAt(std::move(deletedAt)) {}

template <typename Form>
BasicLockerItemKey<Form> BasicLockerItemKey<Form>::read(const JsonObjectReader& r) {
    using Text = std::string;
    BasicLockerItemKey key;
    key.identityKeyId = r.required<Text>("identity_key_id");
    key.encryptedItemPrivateKey = r.required<Text>("encrypted_item_private_key");
    key.status = r.optional<Status>("status");
    key.itemSignature = r.required<Text>("item_signature");
    key.sharerSignature = r.required<Text>("sharer_signature");
    key.dekInfo = r.required<Text>("dek_info");
    key.version = r.required<Text>("version");
    key.encryptedSecretPrivateKey = r.optional<Text>("encrypted_secret_private_key");
    key.itemSecretSignature = r.optional<Text>("item_secret_signature");
    key.secretSharerSignature = r.optional<Text>("secret_sharer_signature");
    key.secretSignature = r.optional<Text>("secret_signature");
    key.folderId = r.optional<Text>("folder_id");
    key.email = r.optional<Text>("email");
    key.sharerEmail = r.optional<Text>("sharer_email");
    key.itemAcls = r.optional<std::vector<Acl>>("item_acls");
    key.updatedAt = r.optional<Text>("updated_at");
    key.deletedAt = r.optional<Text>("deleted_at");
    return key;
}

template <typename Form>
void BasicLockerItemKey<Form>::write(JsonObjectWriter& w) const {
    w.required("identity_key_id", identityKeyId);
    w.required("encrypted_item_private_key", encryptedItemPrivateKey);
    w.optional("status", status);
    w.required("item_signature", itemSignature);
    w.required("sharer_signature", sharerSignature);
    w.required("dek_info", dekInfo);
    w.required("version", version);
    w.optional("encrypted_secret_private_key", encryptedSecretPrivateKey);
    w.optional("item_secret_signature", itemSecretSignature);
    w.optional("secret_sharer_signature", secretSharerSignature);
    w.optional("secret_signature", secretSignature);
    w.optional("folder_id", folderId);
    w.optional("email", email);
    w.optional("sharer_email", sharerEmail);
    w.optional("item_acls", itemAcls);
    w.optional("updated_at", updatedAt);
    w.optional("deleted_at", deletedAt);
}

template struct BasicLockerItemKey<StrictForm>;
template struct BasicLockerItemKey<LenientForm>;

}  // namespace api
