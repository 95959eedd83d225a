/*
 * Rebuilds the cloud keys from their legacy form as one chain: fetch the legacy keychain, decrypt
 * the legacy keys with it and the password, store them encrypted, and hand back the plain storage
 * value. Each step takes the result of the one before, so a failure ends the chain before the
 * later steps run. Without a password the stream only reports an error.
 */
#include "identity/cloudkeys/CloudKeysHealer.h"

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "identity/cloudkeys/CloudKeysForms.h"
#include "identity/cloudkeys/EncryptKeysWithIdentityKeyChainAndStore.h"
#include "identity/cloudkeys/GetDecryptedLegacyCloudKeys.h"
#include "identity/cloudkeys/RetrieveLegacyKeychain.h"

namespace cofferix {
namespace {

constexpr const char* kHealingFunction = "startHealingProcess(password:)";

}  // namespace

CloudKeysHealer::CloudKeysHealer(
    std::shared_ptr<EncryptKeysWithIdentityKeyChainAndStoreProtocol> encryptKeys,
    std::shared_ptr<RetrieveLegacyKeychainProtocol> retrieveLegacyKeychain,
    std::shared_ptr<GetDecryptedLegacyCloudKeysProtocol> encryptedLegacyCloudKeys,
    std::shared_ptr<StorageValuesApiComponentProtocol> settingsAPIComponent, vexo::Logger& logger)
    : m_encryptKeys(std::move(encryptKeys)),
      m_retrieveLegacyKeychain(std::move(retrieveLegacyKeychain)),
      m_encryptedLegacyCloudKeys(std::move(encryptedLegacyCloudKeys)),
      m_settingsAPIComponent(std::move(settingsAPIComponent)),
      m_logger(logger) {}

rx::Observable<api::StorageValue> CloudKeysHealer::startHealingProcess(
    const std::optional<CXSecretBytes>& password) {
    m_logger.info("Clould keys: start healing process",
                  vexo::LogCall{.function = kHealingFunction});
    // Captured in place of this, so that the error stream depends on the logger and not on the
    // healer.
    vexo::Logger& logger = m_logger;
    if (!password) {
        return rx::Observable<api::StorageValue>::create(
            [&logger](rx::Observer<api::StorageValue> observer) {
                logger.error("Clould keys: password not set",
                             vexo::LogCall{.function = kHealingFunction});
                observer.onError(std::make_exception_ptr(CommonError::emptyPassword()));
            });
    }
    // The lambdas hold their own copies of these pointers and of the password, as the stream can
    // outlive both this call and the healer.
    const auto legacy = m_encryptedLegacyCloudKeys;
    const auto encrypt = m_encryptKeys;
    return m_retrieveLegacyKeychain->retrieveLegacyKeyChain()
        .flatMap([legacy, secret = *password](const User::Keychain& keychain) {
            return legacy->getDecryptedLegacyCloudKeys(keychain, secret);
        })
        .flatMap([encrypt](const CloudKeys& keys) {
            // The value that encryptAndStore yields is dropped: it only signals that storing is
            // done, and the caller gets the plain "cloud_keys" value instead.
            return encrypt->encryptAndStore(keys).map(
                [keys](const api::StorageValue&) { return cloudKeysStorageValue(keys); });
        });
}

}  // namespace cofferix
