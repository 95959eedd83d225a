/*
 * Chooses the key pair for a user's items and returns it by value. keyPair decodes the identity
 * public key first, because both outcomes need it: a user outside an organisation gets it back
 * with the given secret key, while for a member organizationRootKeyPair uses that pair to open the
 * cached root folder's key.
 */
#include "identity/items/KeyPairHandler.h"

#include "common/CommonError.h"
#include "identity/items/FolderKeyCheck.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

// The storage and the logger are held by reference and must outlive the handler.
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
    // The item signature and public key go in with the sealed key, so that the opened key is
    // checked against the folder before it is returned.
    OpenedFolderKey opened = openCheckedFolderKey(
        m_toolbox,
        {root->itemKey.encryptedItemPrivateKey, root->itemKey.itemSignature, root->publicKey},
        identitySecretKey, identityPublicKey, FolderKind::rootFolder, FolderKeyKind::item,
        m_logger);
    return {std::move(opened.publicKey), std::move(opened.privateKey)};
}

}  // namespace cofferix
