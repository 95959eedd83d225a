#pragma once

#include <string>

#include "api/records/RecordForm.h"

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// The organisation's key entry of an item ("organization_key"): eleven required texts.
template <typename Form>
struct BasicOrganizationItemKey {
    std::string identityKeyId;
    std::string encryptedItemPrivateKey;
    std::string itemSignature;
    std::string sharerSignature;
    std::string dekInfo;
    std::string version;
    std::string encryptedSecretPrivateKey;
    std::string itemSecretSignature;
    std::string secretSharerSignature;
    std::string secretSignature;
    std::string folderId;

    static BasicOrganizationItemKey read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

using OrganizationItemKey = BasicOrganizationItemKey<StrictForm>;
using NoShareOrganizationItemKey = BasicOrganizationItemKey<LenientForm>;

// The organisation key material of an item as five texts.
struct OrganizationModel {
    std::string organizationKeyId;
    std::string organizationEncryptedItemPrivateKey;
    std::string organizationEncryptedSecretPrivateKey;
    std::string organizationItemSignature;
    std::string organizationSecretSignature;
};

}  // namespace api
