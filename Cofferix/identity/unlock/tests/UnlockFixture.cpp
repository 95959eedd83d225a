/*
 * Sets up the state a validator test starts from: a settings store in a temporary folder, a
 * signed-in user in it and a validator over doubles. The validator gets the address of m_set, so
 * the set must outlive it, which the member order in the class ensures. Tests change the user
 * through storeUser() and forgetUser(), which write to the same store the validator was given.
 */
#include "UnlockFixture.h"

#include <nlohmann/json.hpp>

#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"

namespace unlocktest {

ValidatorFixture::ValidatorFixture()
    : m_settings(std::make_shared<cofferix::PersistentStorage>(
          cofferix::SettingsFile(m_folder.path(), m_log.logger()), m_log.logger())) {
    m_set.store<cofferix::CXCoreIdentitySetupProtocol>(m_identitySetup);
    m_validator = cofferix::PrivateKeyValidatorService::create(
        {m_keychain, m_settings, &m_set, &m_log.logger(), m_dialogs});
    storeUser();
}

// Writes the whole user record under one key, so a second call with another id replaces the first
// user.
void ValidatorFixture::storeUser(std::int64_t id) {
    const nlohmann::json user{{"id", id},
                              {"email", "someone@example.com"},
                              {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                              {"created_at", "2024-01-02T03:04:05+0000"},
                              {"updated_at", "2024-01-02T03:04:05+0000"},
                              {"verified", true},
                              {"uuid", "00000000-0000-4000-8000-000000000001"}};
    m_settings->set(cofferix::defaultsKeys::currentUserData,
                    QByteArray::fromStdString(user.dump()));
}

void ValidatorFixture::forgetUser() {
    m_settings->set(cofferix::defaultsKeys::currentUserData, std::nullopt);
}

CXSecretBytes ValidatorFixture::keyOf(std::uint8_t fill) {
    const std::vector<std::uint8_t> bytes(64, fill);
    return CXSecretBytes(bytes);
}

}  // namespace unlocktest
