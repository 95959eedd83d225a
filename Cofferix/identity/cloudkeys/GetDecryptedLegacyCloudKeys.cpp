#include "identity/cloudkeys/GetDecryptedLegacyCloudKeys.h"

#include "VexoLogger/Logger.h"
#include "api/components/StorageValuesApiComponent.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "identity/cloudkeys/CloudKeysForms.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"

namespace cofferix {
namespace {

constexpr const char* kSecretStep = "decryptLegacyKeychainSecret(legacyKeychain:password:)";
constexpr const char* kListStep = "getLegacyCloudKeys()";
constexpr const char* kOpenStep =
    "decryptLegacyCloudKeys(decryptedLegacyKeychain:decryptedLegacyKeychainSecret:storageValue:)";

// The legacy value opened with the keychain's X25519 pair; the toolbox hands the plaintext back
// as Base64 in the alphabet it was asked to prefer.
CloudKeys decryptLegacyCloudKeys(const CryptoToolbox& toolbox, const User::Keychain& keychain,
                                 const CXSecretBytes& secret, const api::StorageValue& value) {
    const CXSecretBytes plainText = toolbox.openSealedBoxBase64(value.value, keychain.publicKey,
                                                                secret, CXBase64Variant::urlSafe);
    auto plain = toolbox.core().base64DecodeSecret(plainText, CXBase64Variant::urlSafe);
    if (!plain.ok()) {
        throw CommonError::convertToBinFailed();
    }
    return cloudKeysFromPlaintext(plain.value());
}

}  // namespace

GetDecryptedLegacyCloudKeys::GetDecryptedLegacyCloudKeys(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()) {}

rx::Observable<CloudKeys> GetDecryptedLegacyCloudKeys::getDecryptedLegacyCloudKeys(
    const User::Keychain& legacyKeychain, const CXSecretBytes& password) {
    const auto toolbox = m_collaborators.toolbox;
    vexo::Logger& logger = m_logger;
    const rx::Observable<api::StorageValue> list = getLegacyCloudKeys();
    return decryptLegacyKeychainSecret(legacyKeychain, password)
        .flatMap([list, toolbox, legacyKeychain, &logger](const CXSecretBytes& secret) {
            return list.map(
                [toolbox, legacyKeychain, secret, &logger](const api::StorageValue& value) {
                    try {
                        CloudKeys keys =
                            decryptLegacyCloudKeys(*toolbox, legacyKeychain, secret, value);
                        logger.info("Clould keys: cloud_keys decrypt succes",
                                    vexo::LogCall{.function = kOpenStep});
                        return keys;
                    } catch (...) {
                        logger.error("Clould keys: cloud_keys decrypt error " +
                                         describeCloudKeysError(std::current_exception()),
                                     vexo::LogCall{.function = kOpenStep});
                        throw;
                    }
                });
        });
}

rx::Observable<CXSecretBytes> GetDecryptedLegacyCloudKeys::decryptLegacyKeychainSecret(
    const User::Keychain& legacyKeychain, const CXSecretBytes& password) const {
    const auto decryption = m_collaborators.decryptionService;
    const auto derivations = m_collaborators.derivations;
    vexo::Logger& logger = m_logger;
    return rx::Observable<CXSecretBytes>::create([decryption, derivations, legacyKeychain, password,
                                                  &logger](rx::Observer<CXSecretBytes> observer) {
        derivations->async([decryption, legacyKeychain, password, &logger, observer] {
            rx::Error error;
            CXSecretBytes secret;
            try {
                secret = decryption->decryptedKeychainKey(legacyKeychain.encryptedPrivateKey,
                                                          password, legacyKeychain.publicKey);
            } catch (...) {
                error = std::current_exception();
            }
            dispatch::main().async([error, secret = std::move(secret), &logger, observer] {
                if (error) {
                    logger.error("Clould keys: decrypt legacy keychain error " +
                                     describeCloudKeysError(error),
                                 vexo::LogCall{.function = kSecretStep});
                    observer.onError(error);
                    return;
                }
                logger.info("Clould keys: decrypt legacy keychain success",
                            vexo::LogCall{.function = kSecretStep});
                observer.onNext(secret);
                observer.onCompleted();
            });
        });
    });
}

rx::Observable<api::StorageValue> GetDecryptedLegacyCloudKeys::getLegacyCloudKeys() const {
    vexo::Logger& logger = m_logger;
    const std::string legacyKey(api::rawText(api::StorageValueKey::cloudKeys));
    return m_collaborators.storageValues->loadStorageValues().map(
        [legacyKey, &logger](const api::StorageValues& values) {
            for (const auto& value : values) {
                if (value.key == legacyKey) {
                    logger.info("Clould keys: cloud_keys legacy cloud keys found",
                                vexo::LogCall{.function = kListStep});
                    return value;
                }
            }
            logger.error("Clould keys: cloud_keys legacy cloud keys not found",
                         vexo::LogCall{.function = kListStep});
            throw CommonError::cloudKeysNotFound();
        });
}

}  // namespace cofferix
