#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// Where a folder key comes from, for the log: the organisation's root folder or another folder.
enum class FolderKind { rootFolder, folder };
// Which of a folder item's two key pairs.
enum class FolderKeyKind { item, secret };

// One key pair of a folder item as the reader's item key carries it, all Base64 texts.
struct SealedFolderKey {
    std::string_view sealedPrivateKey;  // sealed to the reader's identity
    std::string_view signature;         // by the private key, over the sealed key's text
    std::string_view publicKey;         // the folder's public key of that pair
};

struct OpenedFolderKey {
    std::vector<std::uint8_t> publicKey;
    CXSecretBytes privateKey;
};

// Opens a folder's sealed private key with the identity's Ed25519 pair and gives it out only when
// it is the private half of the folder's public key and has signed its own sealed text. Anyone
// can seal a key to the identity: an unchecked key could route the user's data to a key nobody
// expects, so a failed check is logged (naming the folder and the pair, never a key).
// Throws CommonError: convertToBinFailed (a text neither alphabet reads), the toolbox's errors
// while opening (failedToDecryptMessage for a box that does not open), failedToDecryptMessage
// when the key is not the folder's own or the signature does not verify. Safe from any thread.
OpenedFolderKey openCheckedFolderKey(const CryptoToolbox& toolbox, const SealedFolderKey& sealed,
                                     const CXSecretBytes& identitySecretKey,
                                     std::span<const std::uint8_t> identityPublicKey,
                                     FolderKind folder, FolderKeyKind key, vexo::Logger& logger);

}  // namespace cofferix
