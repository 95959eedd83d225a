#pragma once

#include <optional>
#include <string>

#include "api/records/LockerItem.h"
#include "api/records/OrganizationItemKey.h"

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// The item key of an item update.
struct LockerUpdateItemKey {
    std::string identityKeyId;
    std::string encryptedItemPrivateKey;
    std::string itemSignature;
    std::string sharerSignature;
    std::string dekInfo;
    std::string version;
    std::optional<std::string> encryptedSecretPrivateKey;
    std::optional<std::string> itemSecretSignature;
    std::optional<std::string> secretSharerSignature;
    std::optional<std::string> secretSignature;
    std::optional<std::string> folderId;
    std::optional<std::string> deletedAt;

    LockerUpdateItemKey() = default;
    // Copies the twelve fields of the same names; status, e-mails, rights and update time stay
    // behind.
    explicit LockerUpdateItemKey(const LockerItemKey& key);

    static LockerUpdateItemKey read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// One element of the item update body: the item with its new value and signatures.
struct LockerUpdatingItem {
    std::string id;
    std::string identityKeyId;
    std::string value;
    std::string valueSignature;
    std::string editorSignature;
    std::string valueVersion;
    LockerUpdateItemKey itemKey;
    std::string version;
    std::optional<std::string> organizationKeyId;
    std::optional<std::string> organizationEncryptedItemPrivateKey;
    std::optional<std::string> organizationEncryptedSecretPrivateKey;
    std::optional<std::string> organizationItemSignature;
    std::optional<std::string> organizationSecretSignature;

    LockerUpdatingItem() = default;
    // Identifier, versions and the holder's identity key from `item`; the five organisation
    // fields from `organization`, or all absent without one.
    LockerUpdatingItem(const LockerItem& item, std::string value, std::string valueSignature,
                       std::string editorSignature, LockerUpdateItemKey itemKey,
                       const std::optional<OrganizationModel>& organization);

    static LockerUpdatingItem read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
