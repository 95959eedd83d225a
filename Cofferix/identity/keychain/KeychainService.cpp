/*
 * Holds one secret key in a member guarded by a mutex, and clears an item left in the Secret
 * Service on the first removal. Saving and reading touch only the member.
 */
#include "identity/keychain/KeychainService.h"

#include "VexoLogger/Logger.h"
#include "storage/keychain/KeychainError.h"

namespace cofferix {

std::shared_ptr<KeychainService> KeychainService::create(vexo::Logger& logger,
                                                         QString earlierItemAccount,
                                                         SecretServiceKeychain keychain) {
    // The constructor is private, which rules out make_shared; the object must be owned by a
    // shared_ptr for weak_from_this to work in the stream.
    return std::shared_ptr<KeychainService>(
        new KeychainService(logger, std::move(earlierItemAccount), keychain));
}

KeychainService::KeychainService(vexo::Logger& logger, QString earlierItemAccount,
                                 SecretServiceKeychain keychain)
    : m_logger(logger), m_earlierItemAccount(std::move(earlierItemAccount)), m_keychain(keychain) {}

void KeychainService::saveSecretKey(const CXSecretBytes& key) {
    // Copied before locking, so the lock covers only a move and a copy that throws leaves the held
    // key as it was.
    CXSecretBytes copy(key);
    std::lock_guard lock(m_mutex);
    m_key = std::move(copy);
}

void KeychainService::removeSecretKey() {
    {
        // The lock ends with this block, so readers do not wait for the keychain call below.
        std::lock_guard lock(m_mutex);
        m_key = CXSecretBytes();
    }
    // The flag is set before the delete is tried: a failed delete is not repeated by this object,
    // and of two concurrent callers only one goes on.
    if (m_earlierItemRemoved.exchange(true)) {
        return;
    }
    try {
        m_keychain.remove(QString::fromLatin1(kService), m_earlierItemAccount);
    } catch (const KeychainError& error) {
        // Without a Secret Service there is no such item to remove.
        if (error.kind() != KeychainError::Kind::serviceUnavailable) {
            m_logger.error("Removing the secret key an earlier version stored in the keychain: " +
                           error.localizedDescription().toStdString());
        }
    }
}

std::optional<CXSecretBytes> KeychainService::secretKey() const {
    std::optional<CXSecretBytes> key;
    {
        std::lock_guard lock(m_mutex);
        // An empty key counts as none, so saving one has the same effect for readers as a removal.
        if (!m_key.empty()) {
            key = m_key;
        }
    }
    // No key is the usual state before an unlock, not an error.
    if (!key) {
        m_logger.info("Loading data secret key: none stored");
    }
    return key;
}

rx::Observable<CXSecretBytes> KeychainService::saveSecretKeyObservable(const CXSecretBytes& key) {
    // The save happens on subscription, not when the stream is made. The weak pointer keeps an
    // unused stream from prolonging the service's life.
    return rx::Observable<CXSecretBytes>::create(
        [weak = weak_from_this(), key](rx::Observer<CXSecretBytes> observer) {
            if (const auto self = weak.lock()) {
                self->saveSecretKey(key);
            }
            observer.onNext(key);
            observer.onCompleted();
        });
}

}  // namespace cofferix
