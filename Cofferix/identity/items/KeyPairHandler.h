#pragma once

#include <cstdint>
#include <vector>

#include "account/records/User.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class FolderItemsStorageProtocol;

// The key pair that opens the user's items.
struct ItemsKeyPair {
    std::vector<std::uint8_t> publicKey;
    CXSecretBytes privateKey;
};

// Which key pair opens the user's items: the identity's own, or for an organisation member the
// pair of the organisation's root folder item, read from the folder items cache. Holds no
// state of its own; safe from any thread.
class KeyPairHandler {
public:
    KeyPairHandler(const FolderItemsStorageProtocol& folderItems, vexo::Logger& logger,
                   CryptoToolbox toolbox = CryptoToolbox());

    // Throws CommonError: identityPublicKeyNotFound (no identity keys), convertToBinFailed,
    // rootFolderNotFound (a member without a cached root folder), the toolbox's errors while
    // opening, and failedToDecryptMessage when the opened root folder key is not the folder's
    // own (its public half or its item signature does not match).
    ItemsKeyPair keyPair(const User& user, const CXSecretBytes& identitySecretKey) const;

private:
    ItemsKeyPair organizationRootKeyPair(std::span<const std::uint8_t> identityPublicKey,
                                         const CXSecretBytes& identitySecretKey) const;

    const FolderItemsStorageProtocol& m_folderItems;
    vexo::Logger& m_logger;
    CryptoToolbox m_toolbox;
};

}  // namespace cofferix
