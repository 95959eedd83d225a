#include "vaults/VaultsItem.h"

#include <fmt/format.h>

#include "cxexception/CxCoreException.h"
#include "cxjson/Keys.h"
#include "cxrecords/ShareRoleText.h"
#include "vaults/JsonFields.h"
#include "vaults/ReadGuard.h"

namespace cxcore::vaults_v2 {

namespace keys = cxjson::keys::item;
using cxcrypto::Ed25519PublicKey;
using cxcrypto::Ed25519Signature;
using cxjson::getOptionalValue;
using cxjson::getValue;

namespace {

cxutil::Version readVersion(const nlohmann::json& json) {
    // An unreadable version is no error: it reads as 0.0.0.
    return cxutil::Version::parse(getValue<std::string>(json, keys::kVersionKey))
        .value_or(cxutil::Version{});
}

std::vector<ShareRole> readRoles(const nlohmann::json& json, std::string_view key) {
    const auto array = cxjson::getArray(json, key);
    std::vector<ShareRole> roles;
    roles.reserve(array.size());
    for (const auto& element : array) {
        roles.push_back(shareRoleFromString(element.get<std::string>()));
    }
    return roles;
}

nlohmann::json writeRoles(const std::vector<ShareRole>& roles) {
    auto array = nlohmann::json::array();
    for (const auto role : roles) {
        array.push_back(toString(role));
    }
    return array;
}

template <typename Record>
std::vector<Record> readList(const nlohmann::json& json, std::string_view key) {
    const auto array = cxjson::getArray(json, key);
    std::vector<Record> records;
    records.reserve(array.size());
    for (const auto& element : array) {
        Record record;
        from_json(element, record);
        records.push_back(std::move(record));
    }
    return records;
}

template <typename Record>
nlohmann::json writeList(const std::vector<Record>& records) {
    auto array = nlohmann::json::array();
    for (const auto& record : records) {
        nlohmann::json element;
        to_json(element, record);
        array.push_back(std::move(element));
    }
    return array;
}

// What a listing keeps as a deleted item: a type or a role this client does not know. A
// malformed record (2008 among them) is no deleted item.
bool isUnsupportedKind(const cxexception::CxException& e) {
    return e.errorCategory() == CxCoreException::kCategory &&
           (e.errorType() == CxCoreException::InvalidItemType ||
            e.errorType() == CxCoreException::InvalidShareRole);
}

}  // namespace

zkapi::item_type itemTypeFromString(std::string_view text) {
    if (text == "item") {
        return zkapi::item_type::item;
    }
    if (text == "folder") {
        return zkapi::item_type::folder;
    }
    if (text == "option") {
        return zkapi::item_type::option;
    }
    throw CxCoreException(CxCoreException::InvalidItemType,
                          fmt::format("Invalid item type: {}", text));
}

void from_json(const nlohmann::json& json, ItemKey& key) {
    readGuarded("item key", [&] {
        key.email = getOptionalValue<std::string>(json, keys::kEmailKey);
        key.organizationUserStatus =
            getOptionalValue<std::string>(json, keys::kOrganizationUserStatusKey);
        key.identityKeyId = fields::uuid(json, keys::kIdentityKeyIdKey);
        key.sharerEmail = getValue<std::string>(json, keys::kSharerEmailKey);
        key.sharerOrganizationUserStatus =
            getOptionalValue<std::string>(json, keys::kSharerOrganizationUserStatusKey);
        key.sharerIdentityKeyId = fields::uuid(json, keys::kSharerIdentityKeyIdKey);
        key.encryptedItemPrivateKey = fields::bytes(json, keys::kEncryptedItemPrivateKeyKey);
        key.status = getValue<std::string>(json, keys::kStatusKey);
        key.itemSignature = fields::fixed<Ed25519Signature>(json, keys::kItemSignatureKey);
        key.sharerSignature = fields::fixed<Ed25519Signature>(json, keys::kSharerSignatureKey);
        key.dekInfo = getValue<std::string>(json, keys::kDekInfoKey);
        key.version = readVersion(json);
        key.updatedAt = getValue<std::string>(json, keys::kUpdatedAtKey);
        key.deletedAt = getOptionalValue<std::string>(json, keys::kDeletedAtKey);
        key.itemAcls = readRoles(json, keys::kItemAclsKey);
        key.folderId = fields::optionalUuid(json, keys::kFolderIdKey);
        key.publicKey = fields::optionalFixed<Ed25519PublicKey>(json, keys::kPublicKeyKey);
        key.sharerUserId = getValue<std::int64_t>(json, keys::kSharerUserIdKey);
        key.userId = getOptionalValue<std::int64_t>(json, keys::kUserIdKey);
        key.encryptedSecretPrivateKey =
            fields::optionalBytes(json, keys::kEncryptedSecretPrivateKeyKey);
        key.secretSignature =
            fields::optionalFixed<Ed25519Signature>(json, keys::kSecretSignatureKey);
        key.itemSecretSignature =
            fields::optionalFixed<Ed25519Signature>(json, keys::kItemSecretSignatureKey);
        key.secretSharerSignature =
            fields::optionalFixed<Ed25519Signature>(json, keys::kSecretSharerSignatureKey);
    });
}

void to_json(nlohmann::json& json, const ItemKey& key) {
    json = nlohmann::json::object();
    cxjson::putOptional(json, keys::kEmailKey, key.email);
    cxjson::putOptional(json, keys::kOrganizationUserStatusKey, key.organizationUserStatus);
    cxjson::putUuid(json, keys::kIdentityKeyIdKey, key.identityKeyId);
    json[std::string(keys::kSharerEmailKey)] = key.sharerEmail;
    cxjson::putOptional(json, keys::kSharerOrganizationUserStatusKey,
                        key.sharerOrganizationUserStatus);
    cxjson::putUuid(json, keys::kSharerIdentityKeyIdKey, key.sharerIdentityKeyId);
    cxjson::putBase64(json, keys::kEncryptedItemPrivateKeyKey, key.encryptedItemPrivateKey);
    json[std::string(keys::kStatusKey)] = key.status;
    fields::putFixed(json, keys::kItemSignatureKey, key.itemSignature);
    fields::putFixed(json, keys::kSharerSignatureKey, key.sharerSignature);
    json[std::string(keys::kDekInfoKey)] = key.dekInfo;
    json[std::string(keys::kVersionKey)] = key.version.toString();
    json[std::string(keys::kUpdatedAtKey)] = key.updatedAt;
    cxjson::putOptional(json, keys::kDeletedAtKey, key.deletedAt);
    json[std::string(keys::kItemAclsKey)] = writeRoles(key.itemAcls);
    fields::putOptionalUuid(json, keys::kFolderIdKey, key.folderId);
    fields::putOptionalFixed(json, keys::kPublicKeyKey, key.publicKey);
    json[std::string(keys::kSharerUserIdKey)] = key.sharerUserId;
    cxjson::putOptional(json, keys::kUserIdKey, key.userId);
    fields::putOptionalBytes(json, keys::kEncryptedSecretPrivateKeyKey,
                             key.encryptedSecretPrivateKey);
    fields::putOptionalFixed(json, keys::kSecretSignatureKey, key.secretSignature);
    fields::putOptionalFixed(json, keys::kItemSecretSignatureKey, key.itemSecretSignature);
    fields::putOptionalFixed(json, keys::kSecretSharerSignatureKey, key.secretSharerSignature);
}

void from_json(const nlohmann::json& json, std::optional<ItemKey>& key) {
    if (json.is_null()) {
        key.reset();
        return;
    }
    ItemKey read;
    from_json(json, read);
    key = std::move(read);
}

void to_json(nlohmann::json& json, const std::optional<ItemKey>& key) {
    if (!key) {
        json = nullptr;
        return;
    }
    to_json(json, *key);
}

void from_json(const nlohmann::json& json, PendingShare& share) {
    readGuarded("pending share", [&] {
        share.identityKeyId = fields::uuid(json, keys::kIdentityKeyIdKey);
        share.email = getValue<std::string>(json, keys::kEmailKey);
        share.signature = fields::fixed<Ed25519Signature>(json, keys::kSignatureKey);
        share.deletedAt = getOptionalValue<std::string>(json, keys::kDeletedAtKey);
        share.dekInfo = getValue<std::string>(json, keys::kDekInfoKey);
        share.version = readVersion(json);
        share.acls = readRoles(json, keys::kAclsKey);
    });
}

void to_json(nlohmann::json& json, const PendingShare& share) {
    json = nlohmann::json::object();
    cxjson::putUuid(json, keys::kIdentityKeyIdKey, share.identityKeyId);
    json[std::string(keys::kEmailKey)] = share.email;
    fields::putFixed(json, keys::kSignatureKey, share.signature);
    cxjson::putOptional(json, keys::kDeletedAtKey, share.deletedAt);
    json[std::string(keys::kDekInfoKey)] = share.dekInfo;
    json[std::string(keys::kVersionKey)] = share.version.toString();
    json[std::string(keys::kAclsKey)] = writeRoles(share.acls);
}

void from_json(const nlohmann::json& json, VaultsItem& item) {
    readGuarded("item", [&] {
        item.itemId = fields::uuid(json, keys::kItemIdKey);
        item.value = fields::bytes(json, keys::kValueKey);
        item.encryptedValueKey = fields::bytes(json, keys::kEncryptedValueKeyKey);
        item.type = itemTypeFromString(getValue<std::string>(json, keys::kTypeKey));
        item.publicKey = fields::fixed<Ed25519PublicKey>(json, keys::kPublicKeyKey);
        item.valueSignature = fields::fixed<Ed25519Signature>(json, keys::kValueSignatureKey);
        item.editorSignature = fields::fixed<Ed25519Signature>(json, keys::kEditorSignatureKey);
        item.dekInfo = getValue<std::string>(json, keys::kDekInfoKey);
        item.version = readVersion(json);
        item.valueVersion = getValue<std::string>(json, keys::kValueVersionKey);
        item.updatedAt = getValue<std::string>(json, keys::kUpdatedAtKey);
        item.deletedAt = getOptionalValue<std::string>(json, keys::kDeletedAtKey);
        item.lastUsedAt = getValue<std::string>(json, keys::kLastUsedAtKey);
        from_json(cxjson::getObjectOrNull(json, keys::kItemKeyKey), item.itemKey);
        item.keys = readList<ItemKey>(json, keys::kKeysKey);
        item.pendingShares = readList<PendingShare>(json, keys::kPendingSharesKey);
        item.editorIdentityKeyId = fields::uuid(json, keys::kEditorIdentityKeyIdKey);
        item.organizationKeyUuid = fields::optionalUuid(json, keys::kOrganizationKeyUuidKey);
        item.secretVersion = getValue<std::string>(json, keys::kSecretVersionKey);
        item.secretPublicKey =
            fields::optionalFixed<Ed25519PublicKey>(json, keys::kSecretPublicKeyKey);
        item.encryptedSecretKey = fields::optionalBytes(json, keys::kEncryptedSecretKeyKey);
        item.secret = fields::optionalBytes(json, keys::kSecretKey);
        item.secretEditorSignature =
            fields::optionalFixed<Ed25519Signature>(json, keys::kSecretEditorSignatureKey);
        item.secretSignature =
            fields::optionalFixed<Ed25519Signature>(json, keys::kSecretSignatureKey);
        item.valueSecretSignature =
            fields::optionalFixed<Ed25519Signature>(json, keys::kValueSecretSignatureKey);
    });
}

void to_json(nlohmann::json& json, const VaultsItem& item) {
    json = nlohmann::json::object();
    cxjson::putUuid(json, keys::kItemIdKey, item.itemId);
    cxjson::putBase64(json, keys::kValueKey, item.value);
    cxjson::putBase64(json, keys::kEncryptedValueKeyKey, item.encryptedValueKey);
    json[std::string(keys::kTypeKey)] = zkapi::item_type_to_str(item.type);
    fields::putFixed(json, keys::kPublicKeyKey, item.publicKey);
    fields::putFixed(json, keys::kValueSignatureKey, item.valueSignature);
    fields::putFixed(json, keys::kEditorSignatureKey, item.editorSignature);
    json[std::string(keys::kDekInfoKey)] = item.dekInfo;
    json[std::string(keys::kVersionKey)] = item.version.toString();
    json[std::string(keys::kValueVersionKey)] = item.valueVersion;
    json[std::string(keys::kUpdatedAtKey)] = item.updatedAt;
    cxjson::putOptional(json, keys::kDeletedAtKey, item.deletedAt);
    json[std::string(keys::kLastUsedAtKey)] = item.lastUsedAt;
    to_json(json[std::string(keys::kItemKeyKey)], item.itemKey);
    json[std::string(keys::kKeysKey)] = writeList(item.keys);
    json[std::string(keys::kPendingSharesKey)] = writeList(item.pendingShares);
    cxjson::putUuid(json, keys::kEditorIdentityKeyIdKey, item.editorIdentityKeyId);
    fields::putOptionalUuid(json, keys::kOrganizationKeyUuidKey, item.organizationKeyUuid);
    json[std::string(keys::kSecretVersionKey)] = item.secretVersion;
    fields::putOptionalFixed(json, keys::kSecretPublicKeyKey, item.secretPublicKey);
    fields::putOptionalBytes(json, keys::kEncryptedSecretKeyKey, item.encryptedSecretKey);
    fields::putOptionalBytes(json, keys::kSecretKey, item.secret);
    fields::putOptionalFixed(json, keys::kSecretEditorSignatureKey, item.secretEditorSignature);
    fields::putOptionalFixed(json, keys::kSecretSignatureKey, item.secretSignature);
    fields::putOptionalFixed(json, keys::kValueSecretSignatureKey, item.valueSecretSignature);
}

void from_json(const nlohmann::json& json, VaultsDeletedItem& item) {
    readGuarded("deleted item", [&] {
        item.itemId = fields::uuid(json, keys::kItemIdKey);
        item.type = itemTypeFromString(getValue<std::string>(json, keys::kTypeKey));
        item.updatedAt = getValue<std::string>(json, keys::kUpdatedAtKey);
        item.itemDeletedAt = getValue<std::string>(json, keys::kItemDeletedAtKey);
        item.identityKeyItemDeletedAt =
            getOptionalValue<std::string>(json, keys::kIdentityKeyItemDeletedAtKey);
    });
}

void to_json(nlohmann::json& json, const VaultsDeletedItem& item) {
    json = nlohmann::json::object();
    cxjson::putUuid(json, keys::kItemIdKey, item.itemId);
    json[std::string(keys::kTypeKey)] = zkapi::item_type_to_str(item.type);
    json[std::string(keys::kUpdatedAtKey)] = item.updatedAt;
    json[std::string(keys::kItemDeletedAtKey)] = item.itemDeletedAt;
    cxjson::putOptional(json, keys::kIdentityKeyItemDeletedAtKey, item.identityKeyItemDeletedAt);
}

void from_json(const nlohmann::json& json, VaultsPagedItems& items) {
    readGuarded("item list", [&] {
        VaultsPagedItems read;
        for (const auto& element : json) {
            VaultsItem item;
            try {
                from_json(element, item);
            } catch (const cxexception::CxException& e) {
                if (!isUnsupportedKind(e)) {
                    throw;
                }
                VaultsDeletedItem deleted;
                from_json(element, deleted);
                read.deletedItems.push_back(std::move(deleted));
                continue;
            }
            read.items.push_back(std::move(item));
        }
        items = std::move(read);
    });
}

void to_json(nlohmann::json& json, const VaultsPagedItems& items) {
    auto array = writeList(items.items);
    for (const auto& deleted : items.deletedItems) {
        nlohmann::json element;
        to_json(element, deleted);
        array.push_back(std::move(element));
    }
    json = nlohmann::json::object();
    json[std::string(keys::kItemsKey)] = std::move(array);
}

}  // namespace cxcore::vaults_v2
