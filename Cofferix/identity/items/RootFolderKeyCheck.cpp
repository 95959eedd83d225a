/*
 * Checks that an opened root folder private key belongs to the given public key, logging an error
 * and returning false on a mismatch, so the caller must act on the result.
 */
#include "identity/items/RootFolderKeyCheck.h"

#include "VexoLogger/Logger.h"

namespace cofferix {

bool rootFolderKeyMatches(const CryptoToolbox& toolbox, RootFolderKey key,
                          std::span<const std::uint8_t> publicKey, const CXSecretBytes& privateKey,
                          vexo::Logger& logger) {
    if (toolbox.isSigningKeyPair(publicKey, privateKey)) {
        return true;
    }
    // key only selects the message; the check itself is the same for both kinds.
    logger.error(key == RootFolderKey::item
                     ? "Root folder key pair check failed: the opened private key does not match "
                       "the root folder's public key"
                     : "Root folder key pair check failed: the opened secret private key does not "
                       "match the root folder's secret public key");
    return false;
}

}  // namespace cofferix
