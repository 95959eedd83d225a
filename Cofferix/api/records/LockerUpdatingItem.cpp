#include "api/records/LockerUpdatingItem.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

LockerUpdateItemKey::LockerUpdateItemKey(const LockerItemKey& key)
    : identityKeyId(key.identityKeyId),
      encryptedItemPrivateKey(key.encryptedItemPrivateKey),
      itemSignature(key.itemSignature),
      sharerSignature(key.sharerSignature),
      dekInfo(key.dekInfo),
      version(key.version),
      encryptedSecretPrivateKey(key.encryptedSecretPrivateKey),
      itemSecretSignature(key.itemSecretSignature),
      secretSharerSignature(key.secretSharerSignature),
      secretSignature(key.secretSignature),
      folderId(key.folderId),
      deletedAt(key.deletedAt) {}

LockerUpdateItemKey LockerUpdateItemKey::read(const JsonObjectReader& r) {
    LockerUpdateItemKey key;
    key.identityKeyId = r.required<std::string>("identity_key_id");
    key.encryptedItemPrivateKey = r.required<std::string>("encrypted_item_private_key");
    key.itemSignature = r.required<std::string>("item_signature");
    key.sharerSignature = r.required<std::string>("sharer_signature");
    key.dekInfo = r.required<std::string>("dek_info");
    key.version = r.required<std::string>("version");
    key.encryptedSecretPrivateKey = r.optional<std::string>("encrypted_secret_private_key");
    key.itemSecretSignature = r.optional<std::string>("item_secret_signature");
    key.secretSharerSignature = r.optional<std::string>("secret_sharer_signature");
    key.secretSignature = r.optional<std::string>("secret_signature");
    key.folderId = r.optional<std::string>("folder_id");
    key.deletedAt = r.optional<std::string>("deleted_at");
    return key;
}

void LockerUpdateItemKey::write(JsonObjectWriter& w) const {
    w.required("identity_key_id", identityKeyId);
    w.required("encrypted_item_private_key", encryptedItemPrivateKey);
    w.required("item_signature", itemSignature);
    w.required("sharer_signature", sharerSignature);
    w.required("dek_info", dekInfo);
    w.required("version", version);
    w.optional("encrypted_secret_private_key", encryptedSecretPrivateKey);
    w.optional("item_secret_signature", itemSecretSignature);
    w.optional("secret_sharer_signature", secretSharerSignature);
    w.optional("secret_signature", secretSignature);
    w.optional("folder_id", folderId);
    w.optional("deleted_at", deletedAt);
}

LockerUpdatingItem::LockerUpdatingItem(const LockerItem& item, std::string value,
                                       std::string valueSignature, std::string editorSignature,
                                       LockerUpdateItemKey itemKey,
                                       const std::optional<OrganizationModel>& organization)
    : id(item.id),
      identityKeyId(item.itemKey.identityKeyId),
      value(std::move(value)),
      valueSignature(std::move(valueSignature)),
      editorSignature(std::move(editorSignature)),
      valueVersion(item.valueVersion),
      itemKey(std::move(itemKey)),
      version(item.version) {
    if (organization) {
        organizationKeyId = organization->organizationKeyId;
        organizationEncryptedItemPrivateKey = organization->organizationEncryptedItemPrivateKey;
        organizationEncryptedSecretPrivateKey = organization->organizationEncryptedSecretPrivateKey;
        organizationItemSignature = organization->organizationItemSignature;
        organizationSecretSignature = organization->organizationSecretSignature;
    }
}

LockerUpdatingItem LockerUpdatingItem::read(const JsonObjectReader& r) {
    LockerUpdatingItem item;
    item.id = r.required<std::string>("item_id");
    item.identityKeyId = r.required<std::string>("identity_key_id");
    item.value = r.required<std::string>("value");
    item.valueSignature = r.required<std::string>("value_signature");
    item.editorSignature = r.required<std::string>("editor_signature");
    item.valueVersion = r.required<std::string>("value_version");
    item.itemKey = r.required<LockerUpdateItemKey>("item_key");
    item.version = r.required<std::string>("version");
    item.organizationKeyId = r.optional<std::string>("organization_key_uuid");
    item.organizationEncryptedItemPrivateKey =
        r.optional<std::string>("organization_encrypted_item_private_key");
    item.organizationEncryptedSecretPrivateKey =
        r.optional<std::string>("organization_encrypted_secret_private_key");
    item.organizationItemSignature = r.optional<std::string>("organization_item_signature");
    item.organizationSecretSignature = r.optional<std::string>("organization_secret_signature");
    return item;
}

void LockerUpdatingItem::write(JsonObjectWriter& w) const {
    w.required("item_id", id);
    w.required("identity_key_id", identityKeyId);
    w.required("value", value);
    w.required("value_signature", valueSignature);
    w.required("editor_signature", editorSignature);
    w.required("value_version", valueVersion);
    w.required("item_key", itemKey);
    w.required("version", version);
    w.optional("organization_key_uuid", organizationKeyId);
    w.optional("organization_encrypted_item_private_key", organizationEncryptedItemPrivateKey);
    w.optional("organization_encrypted_secret_private_key", organizationEncryptedSecretPrivateKey);
    w.optional("organization_item_signature", organizationItemSignature);
    w.optional("organization_secret_signature", organizationSecretSignature);
}

}  // namespace api
