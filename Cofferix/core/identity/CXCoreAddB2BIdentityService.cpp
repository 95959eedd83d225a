#include "core/identity/CXCoreAddB2BIdentityService.h"

#include "api/components/ComponentStreams.h"
#include "common/CommonError.h"
#include "identity/items/FolderKeyCheck.h"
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
    const auto decoded = [this](const std::string& text) {
        return m_toolbox.decodeOrThrow(text, CXBase64Variant::standard);
    };
    // Anyone can seal keys to the member's public key: only keys that belong to the item's own
    // public keys, and signed their sealed forms, may route the member's lockers.
    const auto open = [&](const std::optional<std::string>& sealed,
                          const std::optional<std::string>& signature,
                          const std::optional<std::string>& publicKey, FolderKeyKind kind) {
        if (!sealed || sealed->empty() || !publicKey) {
            throw CommonError::identityNotFound();
        }
        // Both texts are read before any key is converted.
        decoded(*sealed);
        const auto identityPublicKey = decoded(user->identity->keys->publicKey);
        try {
            return openCheckedFolderKey(
                m_toolbox, {*sealed, signature.value_or(std::string()), *publicKey}, secretKey,
                identityPublicKey, FolderKind::rootFolder, kind, m_logger);
        } catch (const CommonError& error) {
            if (error.kind() == CommonError::Case::failedToDecryptMessage) {
                throw CommonError::convertPublicKeyFailed();
            }
            throw;
        }
    };
    const auto& itemKey = item.itemKey;
    auto [rootFolderPublicKey, rootFolderPrivateKey] =
        open(itemKey.encryptedItemPrivateKey, itemKey.itemSignature, item.publicKey,
             FolderKeyKind::item);
    auto [rootFolderSecretPublicKey, rootFolderSecretPrivateKey] =
        open(itemKey.encryptedSecretPrivateKey, itemKey.secretSignature, item.secretPublicKey,
             FolderKeyKind::secret);
    auto organizationPublicKey = decoded(organizationKey.itemPublicKey);
    auto organizationSecretPublicKey = decoded(organizationKey.secretPublicKey);
    return AddB2BIdentityParams{QString::fromStdString(organizationKey.uuid),
                                std::move(organizationPublicKey),
                                std::move(organizationSecretPublicKey),
                                QString::fromStdString(item.id),
                                std::move(rootFolderPublicKey),
                                std::move(rootFolderPrivateKey),
                                std::move(rootFolderSecretPublicKey),
                                std::move(rootFolderSecretPrivateKey)};
}

}  // namespace cofferix
