/*
 * Chooses the key pair an item is shared with and delivers it as a stream. An item in no folder is
 * answered at once with the identity's own pair. For a filed item the parent folder is fetched,
 * and the stream's map step unseals that folder's key with the identity's secret key. The secret
 * flag picks one of the folder's two pairs and is passed unchanged to both the fetch and the
 * opening.
 */
#include "identity/keychain/ItemKeychainService.h"

#include "common/CommonError.h"
#include "identity/items/FolderItemsService.h"
#include "identity/items/FolderKeyCheck.h"

namespace cofferix {

ItemKeychainService::ItemKeychainService(std::shared_ptr<FolderItemsService> folderItemsService,
                                         vexo::Logger& logger, CryptoToolbox toolbox)
    : m_folderItemsService(std::move(folderItemsService)),
      m_logger(logger),
      m_toolbox(std::move(toolbox)) {}

rx::Observable<ItemKeychain> ItemKeychainService::itemKeychain(
    const api::LockerItem& item, const CofferixIdentity& identity,
    const CXSecretBytes& identitySecretKey, bool secret, dispatch::Queue* context) {
    // Missing keys are reported through the stream, not thrown, and before the folder is looked
    // at, so no request goes out for such an identity.
    if (!identity.keys) {
        return rx::Observable<ItemKeychain>::error(
            std::make_exception_ptr(CommonError::sharePublicKeyNotFound()));
    }
    // The secret flag plays no part in this branch: both values give the identity's own pair.
    if (!item.itemKey.folderId) {
        return rx::Observable<ItemKeychain>::just(
            ItemKeychain{item.id, identity.id, identity.keys->publicKey, item.dekInfo, item.version,
                         identitySecretKey});
    }
    // The closure keeps copies of the identity and key plus a service of its own, so the answer
    // may arrive after this object is gone. That copy has a null folder service, which is enough
    // because openFolderKey uses only the toolbox and the logger.
    return m_folderItemsService->fetchItem(secret, context, *item.itemKey.folderId)
        .map([identity, identitySecretKey, secret,
              service = ItemKeychainService(nullptr, m_logger, m_toolbox)](
                 const api::LockerItem& folder) {
            return service.openFolderKey(folder, identity, identitySecretKey, secret);
        });
}

ItemKeychain ItemKeychainService::openFolderKey(const api::LockerItem& folder,
                                                const CofferixIdentity& identity,
                                                const CXSecretBytes& identitySecretKey,
                                                bool secret) const {
    // Checked again because openFolderKey is public and can be called without itemKeychain.
    if (!identity.keys) {
        throw CommonError::sharePublicKeyNotFound();
    }
    const std::optional<std::string>& sealed =
        secret ? folder.itemKey.encryptedSecretPrivateKey
               : std::optional<std::string>(folder.itemKey.encryptedItemPrivateKey);
    // Thrown before the try block, so this error keeps its own kind instead of being wrapped.
    if (!sealed) {
        throw CommonError::shareEncryptedPrivateKeyNotFound();
    }
    const std::optional<std::string> publicKey =
        secret ? folder.secretPublicKey : std::optional<std::string>(folder.publicKey);
    const std::optional<std::string> signature =
        secret ? folder.itemKey.secretSignature
               : std::optional<std::string>(folder.itemKey.itemSignature);
    try {
        const auto identityPublicKey =
            m_toolbox.decodeBase64(identity.keys->publicKey, CXBase64Variant::standard);
        // The sealed key is decoded here only as a test, since the call below takes the text form.
        // A value such as "%%" therefore ends as convertToBinFailed rather than as a failed
        // opening.
        if (!identityPublicKey || !m_toolbox.decodeBase64(*sealed, CXBase64Variant::standard)) {
            throw CommonError::convertToBinFailed();
        }
        // Can be true only for the secret pair, as the ordinary public key is always set.
        if (!publicKey) {
            throw CommonError::convertPublicKeyFailed();
        }
        OpenedFolderKey opened;
        try {
            opened = openCheckedFolderKey(
                m_toolbox, {*sealed, signature.value_or(std::string()), *publicKey},
                identitySecretKey, *identityPublicKey, FolderKind::folder,
                secret ? FolderKeyKind::secret : FolderKeyKind::item, m_logger);
        } catch (const CommonError& error) {
            // Only a failed decryption is renamed to convertPublicKeyFailed; other kinds go on
            // unchanged to the outer catch.
            if (error.kind() != CommonError::Case::failedToDecryptMessage) {
                throw;
            }
            throw CommonError::convertPublicKeyFailed();
        }
        return ItemKeychain{folder.id,      identity.id,    publicKey,
                            folder.dekInfo, folder.version, std::move(opened.privateKey)};
    } catch (const CommonError& error) {
        // Callers see one kind for every CommonError raised in the block; the cause survives only
        // as its description.
        throw CommonError::shareUnableToCreatePrivateKey(error.errorDescription());
    }
}

}  // namespace cofferix
