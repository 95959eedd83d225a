#include "identity/items/KeyPairHandler.h"

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "identity/items/RootFolderKeyCheck.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

KeyPairHandler::KeyPairHandler(const FolderItemsStorageProtocol& folderItems, vexo::Logger& logger,
                               CryptoToolbox toolbox)
    : m_folderItems(folderItems), m_logger(logger), m_toolbox(std::move(toolbox)) {}

ItemsKeyPair KeyPairHandler::keyPair(const User& user,
                                     const CXSecretBytes& identitySecretKey) const {
    if (!user.identity || !user.identity->keys) {
        throw CommonError::identityPublicKeyNotFound();
    }
    auto publicKey =
        m_toolbox.decodeBase64(user.identity->keys->publicKey, CXBase64Variant::standard);
    if (!publicKey) {
        throw CommonError::convertToBinFailed();
    }
    if (!user.organizationUser) {
        return {std::move(*publicKey), identitySecretKey};
    }
    return organizationRootKeyPair(*publicKey, identitySecretKey);
}

ItemsKeyPair KeyPairHandler::organizationRootKeyPair(
    std::span<const std::uint8_t> identityPublicKey, const CXSecretBytes& identitySecretKey) const {
    const auto root = m_folderItems.folderItem();
    if (!root) {
        throw CommonError::rootFolderNotFound();
    }
    const std::string& sealed = root->itemKey.encryptedItemPrivateKey;
    CXSecretBytes privateKey =
        m_toolbox.openSealedBoxWithSigningKeys(sealed, identitySecretKey, identityPublicKey);
    auto publicKey = m_toolbox.decodeBase64(root->publicKey, CXBase64Variant::standard);
    if (!publicKey) {
        throw CommonError::convertToBinFailed();
    }
    // The opened key has to be the folder's own and to have signed its sealed form.
    if (!rootFolderKeyMatches(m_toolbox, RootFolderKey::item, *publicKey, privateKey, m_logger)) {
        throw CommonError::failedToDecryptMessage();
    }
    const auto signature =
        m_toolbox.decodeBase64(root->itemKey.itemSignature, CXBase64Variant::standard);
    // Signed over the standard Base64 text of the sealed bytes, whatever alphabet it came in.
    const auto sealedBytes = m_toolbox.decodeBase64(sealed, CXBase64Variant::standard);
    if (!signature || !sealedBytes ||
        !m_toolbox.verifyBase64Signature(m_toolbox.encodeBase64(*sealedBytes), *signature,
                                         *publicKey)) {
        m_logger.error("Root folder key pair check failed: the item signature does not verify");
        throw CommonError::failedToDecryptMessage();
    }
    return {std::move(*publicKey), std::move(privateKey)};
}

}  // namespace cofferix
