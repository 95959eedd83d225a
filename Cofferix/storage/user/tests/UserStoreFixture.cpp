/*
 * Builds the user and identity records that the tests store, and the settings store they run
 * against. signIn writes both records under the current-user keys, and signOut hands over to the
 * store's own removal call. reopenedSettings opens the same folder again, so a case can check what
 * reached the file and not just what is in memory.
 */
#include "UserStoreFixture.h"

namespace userstoretest {

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

// Stops at the first zero byte, while the std::string form takes the string's full size.
QByteArray bytes(const char* text) {
    return QByteArray(text);
}

QByteArray bytes(const nlohmann::json& json) {
    return bytes(json.dump());
}

nlohmann::json userJson(std::int64_t id) {
    return {{"id", id},
            {"email", "user" + std::to_string(id) + "@example.com"},
            {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
            {"created_at", "2024-01-02T03:04:05+0000"},
            {"updated_at", "2024-01-02T03:04:05+0000"},
            {"verified", true}};
}

nlohmann::json identityJson(const std::string& identityId) {
    return {{"identity_id", identityId},
            {"keys",
             {{{"identity_key_id", "8e0c2f6a-1111-4222-8333-944445555666"},
               {"public_key", "cHVi"},
               {"dek_info", "XChaCha20-Poly1305-IETF"},
               {"version", "1.2.0"}}}}};
}

CXSecretBytes newIdentityKey() {
    auto pair = CXIdentityCrypto::generateEd25519KeyPair();
    if (!pair.ok()) {
        throw std::runtime_error("no key pair");
    }
    return std::move(pair).value().secretKey;
}

// m_folder and m_log are declared before m_settings, so they exist when this initializer uses
// them.
UserStoreTest::UserStoreTest()
    : m_settings(std::make_shared<cofferix::PersistentStorage>(
          cofferix::SettingsFile(m_folder.path(), m_log.logger()), m_log.logger())) {}

void UserStoreTest::signIn(std::int64_t id) {
    m_settings->set(cofferix::defaultsKeys::currentUserData, bytes(userJson(id)));
    m_settings->set(cofferix::defaultsKeys::currentUserIdentityData,
                    bytes(identityJson("identity-" + std::to_string(id))));
}

void UserStoreTest::signOut() {
    m_settings->removeSignedOutUserSettings();
}

std::shared_ptr<cofferix::PersistentStorage> UserStoreTest::reopenedSettings() {
    return std::make_shared<cofferix::PersistentStorage>(
        cofferix::SettingsFile(m_folder.path(), m_log.logger()), m_log.logger());
}

}  // namespace userstoretest
