#include "api/records/LockerUpdatingItem.h"

#include "api/records/ItemKeyMembers.h"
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
    using Text = std::optional<std::string>;
    LockerUpdateItemKey key;
    for (const auto& [name, member] : detail::grantMembers<LockerUpdateItemKey>()) {
        key.*member = r.required<std::string>(name);
    }
    for (const auto& [name, member] : detail::secretGrantMembers<LockerUpdateItemKey, Text>()) {
        key.*member = r.optional<std::string>(name);
    }
    key.deletedAt = r.optional<std::string>("deleted_at");
    return key;
}

void LockerUpdateItemKey::write(JsonObjectWriter& w) const {
    using Text = std::optional<std::string>;
    for (const auto& [name, member] : detail::grantMembers<LockerUpdateItemKey>()) {
        w.required(name, this->*member);
    }
    for (const auto& [name, member] : detail::secretGrantMembers<LockerUpdateItemKey, Text>()) {
        w.optional(name, this->*member);
    }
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
