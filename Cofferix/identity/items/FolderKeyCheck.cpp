/*
 * Opens a sealed folder key, then makes it pass two checks before anything is returned: it must
 * pair with the folder's public key, and that public key must verify the signature over the sealed
 * bytes. Either failure goes through refuseFolderKey, which logs the reason and throws.
 */
#include "identity/items/FolderKeyCheck.h"

#include <string>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"

namespace cofferix {
namespace {

// Both failed checks reach the caller as the same error; only the log tells them apart.
[[noreturn]] void refuseFolderKey(vexo::Logger& logger, FolderKind folder, const std::string& why) {
    const std::string subject = folder == FolderKind::rootFolder ? "Root folder" : "Folder";
    logger.error(subject + " key pair check failed: " + why);
    throw CommonError::failedToDecryptMessage();
}

}  // namespace

OpenedFolderKey openCheckedFolderKey(const CryptoToolbox& toolbox, const SealedFolderKey& sealed,
                                     const CXSecretBytes& identitySecretKey,
                                     std::span<const std::uint8_t> identityPublicKey,
                                     FolderKind folder, FolderKeyKind key, vexo::Logger& logger) {
    CXSecretBytes privateKey = toolbox.openSealedBoxWithSigningKeys(
        sealed.sealedPrivateKey, identitySecretKey, identityPublicKey);
    std::vector<std::uint8_t> publicKey =
        toolbox.decodeOrThrow(sealed.publicKey, CXBase64Variant::standard);
    const bool secret = key == FolderKeyKind::secret;
    // The signature is verified with the public key alone, so it cannot show that the opened
    // private key belongs to it. This comparison does.
    if (!toolbox.isSigningKeyPair(publicKey, privateKey)) {
        refuseFolderKey(logger, folder,
                        std::string("the opened ") +
                            (secret ? "secret private key" : "private key") +
                            " does not match the " +
                            (folder == FolderKind::rootFolder ? "root folder" : "folder") + "'s " +
                            (secret ? "secret public key" : "public key"));
    }
    // Signed over the standard Base64 text of the sealed bytes, whatever alphabet it came in.
    const auto signature = toolbox.decodeBase64(sealed.signature, CXBase64Variant::standard);
    // Decoding and encoding again brings both alphabets to one text: a key that arrives as "-_8="
    // is verified as "+/8=".
    const auto sealedBytes =
        toolbox.decodeBase64(sealed.sealedPrivateKey, CXBase64Variant::standard);
    // The order matters: the optionals are dereferenced only once both are known to hold bytes. An
    // undecodable signature counts as one that does not verify.
    if (!signature || !sealedBytes ||
        !toolbox.verifyBase64Signature(toolbox.encodeBase64(*sealedBytes), *signature, publicKey)) {
        refuseFolderKey(
            logger, folder,
            secret ? "the secret signature does not verify" : "the item signature does not verify");
    }
    return {std::move(publicKey), std::move(privateKey)};
}

}  // namespace cofferix
