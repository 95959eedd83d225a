/*
 * Keeps a token in memory behind a mutex and mirrors it to an encrypted settings entry. Creation
 * decrypts the entry once; later reads come from memory alone. A change reaches memory first and
 * the entry only when the gate has delivered the key. Errors caught on the way in or out are
 * logged and leave the token in memory as it is.
 */
#include "storage/user/EncryptedUserSettingsStorage.h"

#include <utility>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/SecretJsonText.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {

EncryptedUserSettingsStorage::EncryptedUserSettingsStorage(
    QString userId, std::shared_ptr<SecretKeyGate> gate, std::shared_ptr<PersistentStorage> storage,
    vexo::Logger& logger)
    : m_userId(std::move(userId)),
      m_gate(std::move(gate)),
      m_entries(std::move(storage), defaultsKeys::dropboxToken),
      m_logger(logger) {}

std::shared_ptr<EncryptedUserSettingsStorage> EncryptedUserSettingsStorage::create(
    QString userId, const CXSecretBytes& key, std::shared_ptr<SecretKeyGate> gate,
    std::shared_ptr<PersistentStorage> storage, vexo::Logger& logger) {
    std::shared_ptr<EncryptedUserSettingsStorage> made(new EncryptedUserSettingsStorage(
        std::move(userId), std::move(gate), std::move(storage), logger));
    // Loading ends before the pointer is handed out, so no caller can see the storage without its
    // stored token or have a new token overwritten by the load.
    made->load(key);
    return made;
}

void EncryptedUserSettingsStorage::load(const CXSecretBytes& key) {
    try {
        const CXSecretBytes entryKey = m_entries.entryKey(key);
        const auto plain =
            m_entries.read(m_userId, entryKey, UserEntryCipher::MapReading::perUserMap);
        // No plain text means no token, without a log line.
        if (!plain) {
            return;
        }
        // Decoding comes before the lock and the assignment: a text that is no JSON string throws
        // here and leaves m_token empty.
        CXSecretBytes token = secretjson::decodeString(plain->bytes());
        std::lock_guard lock(m_mutex);
        m_token = std::move(token);
    } catch (const CommonError& error) {
        m_logger.error("Failed to decrypt user dropbox token: " +
                       error.errorDescription().toStdString());
    } catch (const secretjson::TextError& error) {
        m_logger.error(std::string("Failed to decrypt user dropbox token: ") + error.what());
    }
}

std::optional<CXSecretBytes> EncryptedUserSettingsStorage::dropboxAccessToken() const {
    std::lock_guard lock(m_mutex);
    return m_token;
}

void EncryptedUserSettingsStorage::setDropboxAccessToken(std::optional<CXSecretBytes> token) {
    {
        // The lock covers the assignment only. store() takes the same mutex, which is not
        // recursive, so saving with the lock held would deadlock if the callback ran on this
        // thread at once.
        std::lock_guard lock(m_mutex);
        m_token = std::move(token);
    }
    saveToEncryptedStorage();
}

void EncryptedUserSettingsStorage::saveToEncryptedStorage() {
    m_gate->requestSecretKey(dispatch::main(), [weak = weak_from_this()](const CXSecretBytes& key) {
        if (const auto self = weak.lock()) {
            self->store(key);
        }
    });
}

void EncryptedUserSettingsStorage::store(const CXSecretBytes& key) {
    try {
        // Reads the token at the time of writing: with A and then B set before the key arrives,
        // both callbacks write B. The lock is released before the key derivation and the write, so
        // readers do not wait for them.
        CXSecretBytes plain = [&] {
            std::lock_guard lock(m_mutex);
            return m_token ? secretjson::encodeString(*m_token) : secretjson::encodeNull();
        }();
        const CXSecretBytes entryKey = m_entries.entryKey(key);
        // A cipher that gives nothing writes nothing, silently.
        (void)m_entries.write(m_userId, entryKey, plain.bytes());
    } catch (const CommonError& error) {
        m_logger.error("Failed to save user dropbox token: " +
                       error.errorDescription().toStdString());
    } catch (const secretjson::TextError& error) {
        m_logger.error(std::string("Failed to save user dropbox token: ") + error.what());
    }
}

}  // namespace cofferix
