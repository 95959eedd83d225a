#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

#include "cxinterface/CXSecretBytes.h"
#include "storage/user/UserEntryCipher.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;
class SecretKeyGate;

// The signed-in user's encrypted settings: the Dropbox access token, kept in the user's entry of
// "dropboxToken" as the JSON string of the token (null when there is none). Lives from the unlock
// of the user's key until the cached private data is removed; the entry outlives it. Every member
// is safe from any thread.
class EncryptedUserSettingsStorage
    : public std::enable_shared_from_this<EncryptedUserSettingsStorage> {
public:
    // Loads the token from the user's entry with the identity secret key (64 bytes). Never fails:
    // problems leave no token ("Failed to decrypt user dropbox token: " for a key that does not
    // convert and for an entry that does not hold a string, a stored null included).
    static std::shared_ptr<EncryptedUserSettingsStorage> create(
        QString userId, const CXSecretBytes& key, std::shared_ptr<SecretKeyGate> gate,
        std::shared_ptr<PersistentStorage> storage, vexo::Logger& logger);

    const QString& userId() const { return m_userId; }

    std::optional<CXSecretBytes> dropboxAccessToken() const;
    // Keeps the token and saves it (saveToEncryptedStorage()); none writes an encrypted null.
    void setDropboxAccessToken(std::optional<CXSecretBytes> token);

    // Asks the gate for the key, delivered on the main queue, and then writes the token current
    // at that time; nothing happens when this storage has gone by then. Returns at once.
    void saveToEncryptedStorage();

private:
    EncryptedUserSettingsStorage(QString userId, std::shared_ptr<SecretKeyGate> gate,
                                 std::shared_ptr<PersistentStorage> storage, vexo::Logger& logger);
    void load(const CXSecretBytes& key);
    void store(const CXSecretBytes& key);

    const QString m_userId;
    const std::shared_ptr<SecretKeyGate> m_gate;
    const UserEntryCipher m_entries;
    vexo::Logger& m_logger;
    mutable std::mutex m_mutex;
    std::optional<CXSecretBytes> m_token;
};

}  // namespace cofferix
