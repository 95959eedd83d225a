#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/RecordForm.h"

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// One user's grant of an item's private key, an element of an item's "keys".
template <typename Form>
struct BasicLockerKey {
    std::string identityKeyID;
    std::string sharerIdentityKeyID;
    std::int64_t sharerUserID = 0;
    std::string updatedAt;
    std::optional<std::string> folderID;
    std::string sharerEmail;
    std::optional<std::string> sharerOrganizationUserStatus;
    std::optional<std::int64_t> userID;
    std::optional<std::string> publicKey;
    std::optional<std::string> deletedAt;
    std::optional<std::vector<typename Form::Acl>> itemAcls;
    std::optional<std::string> encryptedSecretPrivateKey;
    std::optional<std::string> secretSignature;
    std::optional<std::string> itemSecretSignature;
    std::optional<std::string> secretSharerSignature;
    std::optional<std::string> email;
    std::optional<std::string> organizationUserStatus;
    std::optional<std::string> encryptedItemPrivateKey;
    std::optional<typename Form::Status> status;
    std::optional<std::string> itemSignature;
    std::optional<std::string> sharerSignature;
    std::optional<std::string> dekInfo;
    std::optional<std::string> version;

    static BasicLockerKey read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

using LockerKey = BasicLockerKey<StrictForm>;
using NoShareLockerKey = BasicLockerKey<LenientForm>;

}  // namespace api
