#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/records/ContainerAndShareInfoConfig.h"
#include "cxinterface/CXSecretBytes.h"
#include "lockers/records/ConfigVersion.h"
#include "lockers/records/ContainerRecords.h"
#include "lockers/records/FolderItemValue.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CryptoToolbox;

// Opens the layers of an older-generation locker's records with the user's Curve25519 keys,
// through the toolbox. Each step throws CommonError: convertToBinFailed for a value that is
// Base64 in neither alphabet, decryptBlobFailed for a box that does not open, jsonParsingFailed
// (after the decoder's "Error: trying to decode <record>") for a plaintext that is not the
// record. The sender's signature is not checked (its form is unknown). Safe from any thread.
class ContainerConfigOpener {
public:
    // `userPublicKey` is Base64; `toolbox` and `logger` must outlive the opener.
    ContainerConfigOpener(const CryptoToolbox& toolbox, std::string userPublicKey,
                          CXSecretBytes userSecretKey);
    ContainerConfigOpener(const CryptoToolbox& toolbox, std::string userPublicKey,
                          CXSecretBytes userSecretKey, vexo::Logger& logger);

    ContainerIds openContainerIds(const LockerGuid& element) const;
    FetchedContainerConfig openContainerConfig(
        const api::ContainerAndShareInfoConfig& wrapper) const;
    ContainerKeys openContainerKeys(const FetchedContainerConfig& config) const;

private:
    template <class T>
    T decodePlaintext(const CXSecretBytes& base64Plaintext) const;

    const CryptoToolbox* m_toolbox;
    std::string m_userPublicKey;
    CXSecretBytes m_userSecretKey;
    vexo::Logger* m_logger;
};

// The container configuration version text as a locker version: a decimal integer n reads as
// "n.0.0", any other text as it stands; none when that names no version.
std::optional<ConfigVersion> containerConfigVersion(std::string_view text);

// The locker item value of an opened container: lower-case id, no name, the keys re-encoded in
// the standard alphabet (read URL-safe first; a text valid in neither is kept as it is), crypto
// version 1, no shard URL, not marked for deletion.
FolderItemValue folderItemValue(const CryptoToolbox& toolbox, const FetchedContainerConfig& config,
                                const ContainerKeys& keys, std::string_view configVersionText);

}  // namespace cofferix
