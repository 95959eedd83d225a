/*
 * Decrypts a locker item through a chain in which each opened layer yields the key for the next.
 * decryptItem asks the key pair provider which pair to start from, while decryptStorageValues
 * joins the caller's private key with the public key in the stored identity. Both then go through
 * decryptValue, which hands the work to the shared value handler. Every failure leaves as an
 * exception, so no partial value is returned.
 */
#include "items/ItemDecryptionHandler.h"

#include <QByteArray>
#include <utility>

#include "api/records/JsonReader.h"
#include "common/CommonError.h"
#include "storage/settings/TextReading.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

ItemValueDecryptionHandler::ItemValueDecryptionHandler(CryptoToolbox toolbox)
    : m_toolbox(std::move(toolbox)) {}

CXSecretBytes ItemValueDecryptionHandler::decryptValue(const api::LockerItem& item,
                                                       std::span<const std::uint8_t> publicKey,
                                                       const CXSecretBytes& privateKey) const {
    const CXSecretBytes itemPrivateKey = m_toolbox.openSealedBoxWithSigningKeys(
        item.itemKey.encryptedItemPrivateKey, privateKey, publicKey);
    // The public half of the item's pair lies unsealed in the item and is needed to open the next
    // box. It is decoded only after the first box has opened, so a wrong caller key is reported
    // before a malformed public key.
    const auto itemPublicKey = m_toolbox.decodeBase64(item.publicKey, CXBase64Variant::standard);
    if (!itemPublicKey) {
        throw CommonError::convertToBinFailed();
    }
    const CXSecretBytes valueKey = m_toolbox.openSealedBoxWithSigningKeys(
        item.encryptedValueKey, itemPrivateKey, *itemPublicKey);
    // The decryption takes its key as Base64 text.
    const CXSecretBytes valueKeyText =
        m_toolbox.core().base64EncodeSecret(valueKey, CXBase64Variant::standard);
    CXSecretBytes plain =
        m_toolbox.decryptXChaCha20Base64(item.value, valueKeyText, CXBase64Variant::standard);
    // fromRawData wraps the decrypted bytes without copying them, so plain must stay alive and
    // unchanged during the check.
    const auto text = plain.text();
    if (!isUtf8(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())))) {
        throw CommonError::decryptKeyFailed();
    }
    return plain;
}

// Members are initialised in the order of their declaration. m_toolbox is declared last, so the
// key pair provider gets the toolbox before it is moved from. The storage and the logger are kept
// as references and must outlive the handler.
ItemDecryptionHandler::ItemDecryptionHandler(
    const PersistentStorage& storage, const FolderItemsStorageProtocol& folderItems,
    vexo::Logger& logger, std::shared_ptr<const ItemValueDecryptionPresentable> valueDecryption,
    CryptoToolbox toolbox)
    : m_storage(storage),
      m_logger(logger),
      m_valueDecryptionHandler(std::move(valueDecryption)),
      m_keyPairProvider(folderItems, logger, toolbox),
      m_toolbox(std::move(toolbox)) {}

CXSecretBytes ItemDecryptionHandler::decryptValue(const api::LockerItem& item,
                                                  std::span<const std::uint8_t> publicKey,
                                                  const CXSecretBytes& privateKey) const {
    return m_valueDecryptionHandler->decryptValue(item, publicKey, privateKey);
}

CXSecretBytes ItemDecryptionHandler::decryptItem(const api::LockerItem& item,
                                                 const CXSecretBytes& privateKey) const {
    const auto user = currentUser(m_storage, m_logger);
    if (!user) {
        throw CommonError::userNotFound();
    }
    const ItemsKeyPair pair = m_keyPairProvider.keyPair(*user, privateKey);
    // The private key comes from the pair, not from the argument, because the provider may choose
    // another pair than the user's own.
    return decryptValue(item, pair.publicKey, pair.privateKey);
}

api::StorageValues ItemDecryptionHandler::decryptStorageValues(
    const api::LockerItem& item, const CXSecretBytes& privateKey) const {
    const auto user = currentUser(m_storage, m_logger);
    // No user, no identity and no keys all end in the same error, so callers can't tell them
    // apart.
    if (!user || !user->identity || !user->identity->keys) {
        throw CommonError::identityPublicKeyNotFound();
    }
    const auto publicKey =
        m_toolbox.decodeBase64(user->identity->keys->publicKey, CXBase64Variant::standard);
    if (!publicKey) {
        throw CommonError::convertToBinFailed();
    }
    const CXSecretBytes plain = decryptValue(item, *publicKey, privateKey);
    return api::decodeJson<api::StorageValues>(plain.text());
}

}  // namespace cofferix
