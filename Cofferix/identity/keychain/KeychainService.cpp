#include "identity/keychain/KeychainService.h"

#include <QByteArray>
#include <cstring>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "storage/keychain/KeychainError.h"

namespace cofferix {

namespace {

// Zeroes the buffer of a byte array that held key material (its own buffer once unshared).
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        std::memset(bytes.data(), 0, static_cast<std::size_t>(bytes.size()));
    }
    bytes.clear();
}

}  // namespace

std::shared_ptr<KeychainService> KeychainService::create(vexo::Logger& logger,
                                                         QString keychainSecretKeyDataValueKey,
                                                         SecretServiceKeychain keychain) {
    return std::shared_ptr<KeychainService>(
        new KeychainService(logger, std::move(keychainSecretKeyDataValueKey), keychain));
}

KeychainService::KeychainService(vexo::Logger& logger, QString key, SecretServiceKeychain keychain)
    : m_logger(logger), m_key(std::move(key)), m_keychain(keychain) {}

void KeychainService::saveSecretKey(const CXSecretBytes& key) {
    const QString service = QString::fromLatin1(kService);
    try {
        m_keychain.remove(service, m_key);
    } catch (const KeychainError& error) {
        m_logger.error("Removing secret key from keychain before storing: " +
                       error.localizedDescription().toStdString());
    }
    QByteArray bytes(reinterpret_cast<const char*>(key.bytes().data()),
                     static_cast<qsizetype>(key.size()));
    try {
        try {
            m_keychain.storeBytes(service, m_key, bytes, KeychainCollection::session);
        } catch (const KeychainError& error) {
            if (error.kind() != KeychainError::Kind::serviceUnavailable) {
                throw;
            }
            // Either no Secret Service at all (the second write fails the same way) or one
            // without a session collection.
            m_keychain.storeBytes(service, m_key, bytes, KeychainCollection::persistent);
            if (!m_fallbackLogged.exchange(true)) {
                m_logger.info(
                    "The Secret Service has no session collection; the secret key is "
                    "kept in the default collection");
            }
        }
    } catch (...) {
        wipe(bytes);
        throw;
    }
    wipe(bytes);
}

void KeychainService::removeSecretKey() {
    m_keychain.remove(QString::fromLatin1(kService), m_key);
}

std::optional<CXSecretBytes> KeychainService::secretKey() const {
    const std::string prefix = "Loading data secret key. Got error: ";
    std::optional<QByteArray> stored;
    try {
        stored = m_keychain.loadBytes(QString::fromLatin1(kService), m_key);
    } catch (const KeychainError& error) {
        m_logger.error(prefix + error.localizedDescription().toStdString());
        return std::nullopt;
    }
    // An empty value is no key, like a missing item: the usual state before an unlock, not an
    // error.
    if (!stored || stored->isEmpty()) {
        m_logger.info("Loading data secret key: none stored");
        return std::nullopt;
    }
    CXSecretBytes key({reinterpret_cast<const std::uint8_t*>(stored->constData()),
                       static_cast<std::size_t>(stored->size())});
    wipe(*stored);
    return key;
}

rx::Observable<CXSecretBytes> KeychainService::saveSecretKeyObservable(const CXSecretBytes& key) {
    return rx::Observable<CXSecretBytes>::create(
        [weak = weak_from_this(), key](rx::Observer<CXSecretBytes> observer) {
            if (const auto self = weak.lock()) {
                try {
                    self->saveSecretKey(key);
                } catch (...) {
                    observer.onError(std::current_exception());
                    return;
                }
            }
            observer.onNext(key);
            observer.onCompleted();
        });
}

}  // namespace cofferix
