#include "core/identity/CXCoreAddB2BIdentityService.h"

#include "api/components/ComponentStreams.h"
#include "common/CommonError.h"
#include "identity/items/RootFolderKeyCheck.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

CXCoreAddB2BIdentityService::CXCoreAddB2BIdentityService(
    std::shared_ptr<const PersistentStorage> persistanceStorage,
    std::shared_ptr<CXCoreClientProtocol> client, vexo::Logger& logger, CryptoToolbox toolbox)
    : m_persistanceStorage(std::move(persistanceStorage)),
      m_client(std::move(client)),
      m_logger(logger),
      m_toolbox(std::move(toolbox)) {}

rx::Observable<rx::Unit> CXCoreAddB2BIdentityService::addB2BIdentity(
    const api::LockerItem& rootFolderItem, const CXSecretBytes& secretKey) {
    try {
        return m_client->addB2BIdentity(organizationParams(rootFolderItem, secretKey));
    } catch (const CommonError& error) {
        return failedStream<rx::Unit>(error);
    }
}

AddB2BIdentityParams CXCoreAddB2BIdentityService::organizationParams(
    const api::LockerItem& item, const CXSecretBytes& secretKey) const {
    const auto user = currentUser(*m_persistanceStorage);
    if (!user || !user->organizationKey || !user->identity || !user->identity->keys) {
        throw CommonError::identityNotFound();
    }
    const auto& organizationKey = *user->organizationKey;
    const std::string& identityPublicKey = user->identity->keys->publicKey;
    CXSecretBytes rootFolderPrivateKey =
        openRootFolderKey(item.itemKey.encryptedItemPrivateKey, identityPublicKey, secretKey);
    CXSecretBytes rootFolderSecretPrivateKey =
        openRootFolderKey(item.itemKey.encryptedSecretPrivateKey, identityPublicKey, secretKey);
    if (!item.secretPublicKey) {
        throw CommonError::identityNotFound();
    }
    const auto decoded = [this](const std::string& text) {
        return m_toolbox.decodeOrThrow(text, CXBase64Variant::standard);
    };
    auto organizationPublicKey = decoded(organizationKey.itemPublicKey);
    auto organizationSecretPublicKey = decoded(organizationKey.secretPublicKey);
    auto rootFolderPublicKey = decoded(item.publicKey);
    auto rootFolderSecretPublicKey = decoded(*item.secretPublicKey);
    // Anyone can seal keys to the member's public key: only keys that belong to the item's own
    // public keys may route the member's lockers.
    if (!rootFolderKeyMatches(m_toolbox, RootFolderKey::item, rootFolderPublicKey,
                              rootFolderPrivateKey, m_logger) ||
        !rootFolderKeyMatches(m_toolbox, RootFolderKey::secret, rootFolderSecretPublicKey,
                              rootFolderSecretPrivateKey, m_logger)) {
        throw CommonError::convertPublicKeyFailed();
    }
    return AddB2BIdentityParams{QString::fromStdString(organizationKey.uuid),
                                std::move(organizationPublicKey),
                                std::move(organizationSecretPublicKey),
                                QString::fromStdString(item.id),
                                std::move(rootFolderPublicKey),
                                std::move(rootFolderPrivateKey),
                                std::move(rootFolderSecretPublicKey),
                                std::move(rootFolderSecretPrivateKey)};
}

CXSecretBytes CXCoreAddB2BIdentityService::openRootFolderKey(
    const std::optional<std::string>& encryptedKey, const std::string& identityPublicKey,
    const CXSecretBytes& secretKey) const {
    if (!encryptedKey || encryptedKey->empty()) {
        throw CommonError::identityNotFound();
    }
    // Both texts are read before any key is converted.
    m_toolbox.decodeOrThrow(*encryptedKey, CXBase64Variant::standard);
    const auto publicKey = m_toolbox.decodeOrThrow(identityPublicKey, CXBase64Variant::standard);
    try {
        return m_toolbox.openSealedBoxWithSigningKeys(*encryptedKey, secretKey, publicKey);
    } catch (const CommonError& error) {
        if (error.kind() == CommonError::Case::failedToDecryptMessage) {
            throw CommonError::convertPublicKeyFailed();
        }
        throw;
    }
}

}  // namespace cofferix
