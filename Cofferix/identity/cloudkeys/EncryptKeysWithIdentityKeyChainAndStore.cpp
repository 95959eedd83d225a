#include "identity/cloudkeys/EncryptKeysWithIdentityKeyChainAndStore.h"

#include "VexoLogger/Logger.h"
#include "api/components/StorageValuesApiComponent.h"
#include "common/CommonError.h"
#include "identity/cloudkeys/CloudKeysForms.h"
#include "identity/crypto/SecretBytesTools.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {
namespace {

constexpr const char* kReEncryptFunction =
    "reEncryptLegacyKeysWithIdentityKeyPair(decryptedCloudKeys:)";

}  // namespace

EncryptKeysWithIdentityKeyChainAndStore::EncryptKeysWithIdentityKeyChainAndStore(
    std::shared_ptr<PersistentStorage> persistanceStorage,
    std::shared_ptr<StorageValuesApiComponentProtocol> storageAPI,
    std::shared_ptr<const CryptoToolbox> toolbox, vexo::Logger& logger)
    : m_persistanceStorage(std::move(persistanceStorage)),
      m_storageAPI(std::move(storageAPI)),
      m_toolbox(std::move(toolbox)),
      m_logger(logger) {}

rx::Observable<api::StorageValue> EncryptKeysWithIdentityKeyChainAndStore::encryptAndStore(
    const CloudKeys& decryptedCloudKeys) {
    std::string sealed;
    try {
        sealed = reEncryptLegacyKeysWithIdentityKeyPair(decryptedCloudKeys);
    } catch (...) {
        return rx::Observable<api::StorageValue>::error(std::current_exception());
    }
    return m_storageAPI->saveStorageValue(std::string(kCloudKeysSealedKey), sealed);
}

std::string EncryptKeysWithIdentityKeyChainAndStore::reEncryptLegacyKeysWithIdentityKeyPair(
    const CloudKeys& decryptedCloudKeys) const {
    const std::optional<User> user = currentUser(*m_persistanceStorage, m_logger);
    std::optional<CryptoToolbox::Bytes> publicKey;
    if (user && user->identity && user->identity->keys) {
        publicKey =
            m_toolbox->decodeBase64(user->identity->keys->publicKey, CXBase64Variant::standard);
    }
    if (!publicKey || publicKey->size() != kIdentityKeySize) {
        m_logger.error("Cloud keys: identity public key not found when trying to reencrypt",
                       vexo::LogCall{.function = kReEncryptFunction});
        throw CommonError::identityPublicKeyNotFound();
    }
    std::string json;
    try {
        json = cloudKeysJson(decryptedCloudKeys);
    } catch (...) {
        m_logger.error("Cloud keys: failed to reencrypt legacy cloud keys " +
                           describeCloudKeysError(std::current_exception()),
                       vexo::LogCall{.function = kReEncryptFunction});
        throw;
    }
    const CXSecretBytes plain = takeSecretText(json);
    CryptoToolbox::Bytes sealed;
    try {
        sealed = m_toolbox->sealToSigningKey(*publicKey, plain.bytes());
    } catch (const CommonError&) {
        m_logger.error("Cloud keys: failed to encrypt legacy cloud keys",
                       vexo::LogCall{.function = kReEncryptFunction});
        throw CommonError::cloudKeysEncryptionFailed();
    }
    m_logger.info("Cloud keys: reencrypt of cloud keys success",
                  vexo::LogCall{.function = kReEncryptFunction});
    return m_toolbox->encodeBase64(sealed);
}

}  // namespace cofferix
