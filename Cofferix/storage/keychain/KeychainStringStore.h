#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "storage/keychain/KeychainValueKey.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;
class SecretServiceKeychain;

// The application's short string secrets in the keychain, service "Cofferix", account the value
// key's text, in the default collection. Nothing is ever kept in plain text elsewhere.
// The calls are synchronous and may be made on any thread; callers keep them off the main thread,
// except the first read of the token, which this store keeps in memory from then on (replaced on
// every save and removal through the store), so the request builder never waits for D-Bus.
class KeychainStringStore {
public:
    KeychainStringStore(std::shared_ptr<const SecretServiceKeychain> keychain,
                        std::shared_ptr<PersistentStorage> settings, vexo::Logger& logger);

    // The one store of the application, over the session's Secret Service and the shared
    // settings.
    static KeychainStringStore& shared();

    // Absent when there is no item, or when the keychain cannot be read (logged at error level).
    std::optional<QString> loadString(KeychainValueKey key) const;
    // Replaces the item in place. Throws KeychainError; the old value then stays.
    void saveString(KeychainValueKey key, const QString& value);
    // Throws KeychainError.
    void remove(KeychainValueKey key);

    // The URL under "default_locker_url", none when its text is no URL. While the keychain has no
    // such item, the URL that earlier versions kept in the settings moves into the keychain (the
    // settings key is removed once the keychain holds it) and is returned either way.
    std::optional<QUrl> defaultLockerURL();

private:
    // False when the keychain could not be read (logged).
    [[nodiscard]] bool read(KeychainValueKey key, std::optional<QString>& value) const;
    std::optional<QString> cachedToken() const;
    void setCachedToken(std::optional<QString> token, bool loaded);

    const std::shared_ptr<const SecretServiceKeychain> m_keychain;
    const std::shared_ptr<PersistentStorage> m_settings;
    vexo::Logger& m_logger;

    // Writes of the token one at a time, so the copy follows the keychain's order; readers take
    // only the copy's lock, never waiting for a write's D-Bus call.
    std::mutex m_tokenWriteMutex;
    mutable std::mutex m_tokenMutex;
    mutable bool m_tokenLoaded = false;
    mutable std::optional<QString> m_token;
    // Counts the writes, so a first read that raced with one keeps the written value.
    mutable std::uint64_t m_tokenWrites = 0;
};

}  // namespace cofferix
