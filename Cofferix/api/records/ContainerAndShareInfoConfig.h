#pragma once

#include <string>
#include <vector>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// A cloud locker's stored container configuration and its share-list entries, all encrypted.
struct ContainerAndShareInfoConfig {
    std::string encryptedContainerConfig;
    std::vector<std::string> encryptedShareListInfo;
    std::string containerEncryptionPublicKey;
    std::string signaturePublicKey;
    std::string containerConfigVersion;
    std::string cryptoConfigVersion;

    static ContainerAndShareInfoConfig read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
