#pragma once

#include <optional>
#include <string>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// The keys of another identity's root folder item.
struct IdentitiesTrustKeysRootFolder {
    std::string publicKey;
    std::string itemId;
    std::string secretPublicKey;

    static IdentitiesTrustKeysRootFolder read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The public key material of another user's identity, as handed out for sharing.
struct IdentitiesTrustKeysResponse {
    std::optional<std::string> publicKey;
    std::string identityKeyId;
    std::string email;
    std::string version;
    std::string dekInfo;
    std::optional<IdentitiesTrustKeysRootFolder> rootFolder;

    static IdentitiesTrustKeysResponse read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
