/*
 * Reads, writes and removes string items in the keychain under one service name, and keeps a copy
 * of the token in memory. Token writes hold m_tokenWriteMutex across the keychain call and then
 * update the copy under m_tokenMutex; token reads take only m_tokenMutex and do not hold it during
 * a keychain call. The other keys go to the keychain each time.
 */
#include "storage/keychain/KeychainStringStore.h"

#include "VexoLogger/Logger.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/SecretServiceKeychain.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {
namespace {

const QString& service() {
    static const QString name = QStringLiteral("Cofferix");
    return name;
}

}  // namespace

KeychainStringStore::KeychainStringStore(std::shared_ptr<const SecretServiceKeychain> keychain,
                                         std::shared_ptr<PersistentStorage> settings,
                                         vexo::Logger& logger)
    : m_keychain(std::move(keychain)), m_settings(std::move(settings)), m_logger(logger) {}

KeychainStringStore& KeychainStringStore::shared() {
    static KeychainStringStore store(std::make_shared<SecretServiceKeychain>(),
                                     PersistentStorage::shared(), vexo::appLogger());
    return store;
}

std::optional<QString> KeychainStringStore::loadString(KeychainValueKey key) const {
    if (key == KeychainValueKey::token) {
        return cachedToken();
    }
    std::optional<QString> value;
    (void)read(key, value);
    return value;
}

void KeychainStringStore::saveString(KeychainValueKey key, const QString& value) {
    if (key != KeychainValueKey::token) {
        m_keychain->storeText(service(), keychainValueKeyText(key), value);
        return;
    }
    std::lock_guard write(m_tokenWriteMutex);
    // If this throws, the copy is not touched and goes on holding the old token.
    m_keychain->storeText(service(), keychainValueKeyText(key), value);
    setCachedToken(value, true);
}

void KeychainStringStore::remove(KeychainValueKey key) {
    if (key != KeychainValueKey::token) {
        m_keychain->remove(service(), keychainValueKeyText(key));
        return;
    }
    std::lock_guard write(m_tokenWriteMutex);
    try {
        m_keychain->remove(service(), keychainValueKeyText(key));
    } catch (...) {
        // Whether the item is still there is unknown: the next read asks the keychain.
        setCachedToken(std::nullopt, false);
        throw;
    }
    setCachedToken(std::nullopt, true);
}

// Present text that is no valid URL gives none, without falling back to the settings. The settings
// are consulted when loadString gives nothing, which includes a keychain that could not be read.
std::optional<QUrl> KeychainStringStore::defaultLockerURL() {
    if (const std::optional<QString> text = loadString(KeychainValueKey::defaultLockerURL)) {
        const QUrl url(*text, QUrl::StrictMode);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
    const std::optional<QUrl> legacy = m_settings->legacyDefaultLockerURL();
    if (!legacy) {
        return std::nullopt;
    }
    try {
        // Saved before the settings key is removed: if the save throws, the removal is skipped and
        // the URL is still in the settings.
        saveString(KeychainValueKey::defaultLockerURL, legacy->toString(QUrl::FullyEncoded));
        m_settings->removeLegacyDefaultLockerURL();
    } catch (const KeychainError&) {
        // Kept in the settings; the next call tries again.
    }
    return legacy;
}

bool KeychainStringStore::read(KeychainValueKey key, std::optional<QString>& value) const {
    try {
        value = m_keychain->loadText(service(), keychainValueKeyText(key));
        return true;
    } catch (const KeychainError& error) {
        m_logger.error("Loading " + keychainValueKeyText(key).toStdString() +
                       ". Got error: " + error.localizedDescription().toStdString());
        return false;
    }
}

// Asks the keychain without holding the lock, then keeps the answer only if the write count has
// not moved. For example, a read starts at count 0, a save raises it to 1, and the older text just
// read is dropped for the saved one. An absent token is kept too, so a missing item is not asked
// for again.
std::optional<QString> KeychainStringStore::cachedToken() const {
    std::uint64_t writes = 0;
    {
        std::lock_guard lock(m_tokenMutex);
        if (m_tokenLoaded) {
            return m_token;
        }
        writes = m_tokenWrites;
    }
    std::optional<QString> token;
    if (!read(KeychainValueKey::token, token)) {
        return std::nullopt;  // not kept: a keyring unlocked later is asked again
    }
    std::lock_guard lock(m_tokenMutex);
    if (m_tokenWrites != writes) {
        return m_token;
    }
    m_token = token;
    m_tokenLoaded = true;
    return token;
}

// The count also rises for a failed removal, so that a read begun before it does not mark its
// answer as loaded.
void KeychainStringStore::setCachedToken(std::optional<QString> token, bool loaded) {
    std::lock_guard lock(m_tokenMutex);
    m_token = std::move(token);
    m_tokenLoaded = loaded;
    ++m_tokenWrites;
}

}  // namespace cofferix
