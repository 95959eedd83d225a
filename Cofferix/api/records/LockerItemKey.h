#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/records/RecordForm.h"

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// The current user's own key entry of an item ("item_key").
template <typename Form>
struct BasicLockerItemKey {
    using Status = typename Form::Status;
    using Acl = typename Form::Acl;

    std::string identityKeyId;
    std::string encryptedItemPrivateKey;
    std::optional<Status> status;
    std::string itemSignature;
    std::string sharerSignature;
    std::string dekInfo;
    std::string version;
    std::optional<std::string> encryptedSecretPrivateKey;
    std::optional<std::string> itemSecretSignature;
    std::optional<std::string> secretSharerSignature;
    std::optional<std::string> secretSignature;
    std::optional<std::string> folderId;
    std::optional<std::string> email;
    std::optional<std::string> sharerEmail;
    std::optional<std::vector<Acl>> itemAcls;
    std::optional<std::string> updatedAt;
    std::optional<std::string> deletedAt;

    BasicLockerItemKey() = default;
    // All 17 fields in their order (the owner's entry of a new item is built with it).
    BasicLockerItemKey(std::string identityKeyId, std::string encryptedItemPrivateKey,
                       std::optional<Status> status, std::string itemSignature,
                       std::string sharerSignature, std::string dekInfo, std::string version,
                       std::optional<std::string> encryptedSecretPrivateKey,
                       std::optional<std::string> itemSecretSignature,
                       std::optional<std::string> secretSharerSignature,
                       std::optional<std::string> secretSignature,
                       std::optional<std::string> folderId, std::optional<std::string> email,
                       std::optional<std::string> sharerEmail,
                       std::optional<std::vector<Acl>> itemAcls,
                       std::optional<std::string> updatedAt, std::optional<std::string> deletedAt);

    static BasicLockerItemKey read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

using LockerItemKey = BasicLockerItemKey<StrictForm>;
using NoShareLockerItemKey = BasicLockerItemKey<LenientForm>;

}  // namespace api
