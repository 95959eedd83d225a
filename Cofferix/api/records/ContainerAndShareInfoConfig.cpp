/*
 * Converts the container configuration to and from its JSON object, with all six members required
 * both ways.
 */
#include "api/records/ContainerAndShareInfoConfig.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

ContainerAndShareInfoConfig ContainerAndShareInfoConfig::read(const JsonObjectReader& r) {
    // The values fill the struct in the order of its declaration. Five of the six are plain
    // strings, so two swapped lines would still compile and quietly exchange their contents.
    return {r.required<std::string>("encrypted_user_container_config"),
            r.required<std::vector<std::string>>("encrypted_container_share_list_items"),
            r.required<std::string>("container_encryption_public_key"),
            r.required<std::string>("signature_public_key"),
            r.required<std::string>("container_config_version"),
            r.required<std::string>("crypto_config_version")};
}

void ContainerAndShareInfoConfig::write(JsonObjectWriter& w) const {
    // The keys must stay equal to those in read, or a written record could not be read back.
    w.required("encrypted_user_container_config", encryptedContainerConfig);
    w.required("encrypted_container_share_list_items", encryptedShareListInfo);
    w.required("container_encryption_public_key", containerEncryptionPublicKey);
    w.required("signature_public_key", signaturePublicKey);
    w.required("container_config_version", containerConfigVersion);
    w.required("crypto_config_version", cryptoConfigVersion);
}

}  // namespace api
