/*
 * Joins decryption and saving into one stream: the save starts when a key arrives, so a failed
 * decryption stores nothing.
 */
#include "identity/unlock/DecryptAndStoreUnlock.h"

#include "identity/keychain/KeychainService.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"

namespace cofferix {

DecryptAndStoreUnlock::DecryptAndStoreUnlock(
    std::shared_ptr<PrivateKeyDecryptionServiceProtocol> decryption,
    std::shared_ptr<KeychainServiceProtocol> keychain)
    : m_decryption(std::move(decryption)), m_keychain(std::move(keychain)) {}

rx::Observable<CXSecretBytes> DecryptAndStoreUnlock::unlock(const CXSecretBytes& password,
                                                            ActionSelectedFrom source) {
    // The lambda holds its own pointer to the keychain, so the stream does not need this object to
    // stay alive.
    return m_decryption->decryptKeyObservable(password, source)
        .flatMap([keychain = m_keychain](const CXSecretBytes& key) {
            return keychain->saveSecretKeyObservable(key);
        });
}

}  // namespace cofferix
