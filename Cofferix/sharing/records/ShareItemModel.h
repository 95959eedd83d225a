#pragma once

#include <optional>
#include <string>
#include <vector>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// The grant for one recipient who has an account: the item's private key sealed to the
// recipient, with its signatures. The four secret fields go together when the item has a secret.
struct ShareWithUserModel {
    std::string email;
    std::string identityKeyId;
    std::string encryptedItemPrivateKey;
    std::string itemSignature;
    std::optional<std::string> sharerSignature;
    std::optional<std::string> folderId;
    std::string dekInfo;
    std::optional<std::string> encryptedSecretPrivateKey;
    std::optional<std::string> itemSecretSignature;
    std::optional<std::string> secretSharerSignature;
    std::optional<std::string> secretSignature;
    std::string version;

    static ShareWithUserModel read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The signed invitation of one address without an account.
struct ShareWithPendingUserModel {
    std::string email;
    std::string signature;
    std::string dekInfo;
    std::string version;

    static ShareWithPendingUserModel read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// One share request for one item, sent as the only element of a JSON array. An absent list is
// not written; an empty one is written as [].
struct ShareItemModel {
    std::string itemId;
    std::string sharerIdentityKeyId;
    std::string sharerEmail;
    std::string lockerName;
    std::optional<std::vector<ShareWithUserModel>> keys;
    std::optional<std::vector<ShareWithPendingUserModel>> pendings;

    static ShareItemModel read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
