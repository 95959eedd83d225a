/*
 * Gives the decryption tests a service over temporary settings, a way to store the current user,
 * and a decrypt call that waits for its answer. SetUp builds m_decryption on the harness's API
 * service; decrypt runs the main loop until the callback has delivered. The result is either a key
 * or an exception, which keyOf and failureOf take apart. Analytics events collect in m_events,
 * shared by the services the fixture makes.
 */
#include "DecryptionFixture.h"

#include "dispatch/testing/MainLoop.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"

namespace unlocktest {

using namespace cofferix;

// m_folder is declared before m_settings, so its path exists when the settings are built here.
DecryptionFixture::DecryptionFixture()
    : m_settings(std::make_shared<PersistentStorage>(SettingsFile(m_folder.path(), m_log.logger()),
                                                     m_log.logger())) {}

void DecryptionFixture::SetUp() {
    // The base goes first, because m_service comes from the harness.
    ApiHarness::SetUp();
    m_decryption = makeService(m_service);
}

std::shared_ptr<PrivateKeyDecryptionService> DecryptionFixture::makeService(
    std::shared_ptr<APIServiceProtocol> api, CXArgon2Cost cost) {
    // The callback holds its own shared pointer to the list instead of the fixture, so an event
    // that comes late still finds the vector alive.
    auto events = m_events;
    return PrivateKeyDecryptionService::create(
        {std::move(api), m_settings,
         std::make_shared<const CryptoToolbox>(IdentityCryptoCore::library(), cost), m_derivations,
         [events](const TrackableEvent& event) { events->push_back(event); }, nullptr,
         &m_log.logger()});
}

void DecryptionFixture::storeUser(const std::string& userSalt,
                                  const std::optional<nlohmann::json>& identity,
                                  const std::optional<nlohmann::json>& keychain) {
    const nlohmann::json user{{"id", m_account.userId},
                              {"email", "someone@example.com"},
                              {"salt", userSalt},
                              {"created_at", "2024-01-02T03:04:05+0000"},
                              {"updated_at", "2024-01-02T03:04:05+0000"},
                              {"verified", true},
                              {"uuid", m_userUuid}};
    // Turns JSON into its serialized bytes and keeps an absent value absent, so one call form
    // serves the three entries below.
    const auto bytes = [](const std::optional<nlohmann::json>& json) -> std::optional<QByteArray> {
        return json ? std::optional<QByteArray>(QByteArray::fromStdString(json->dump()))
                    : std::nullopt;
    };
    // All three entries are passed on each call; an identity or keychain left out is set as
    // nullopt.
    m_settings->set(defaultsKeys::currentUserData, bytes(user));
    m_settings->set(defaultsKeys::currentUserIdentityData, bytes(identity));
    m_settings->set(defaultsKeys::currentUserKeychainData, bytes(keychain));
}

DecryptionResult DecryptionFixture::decrypt(const std::string& password) {
    std::optional<DecryptionResult> outcome;
    m_decryption->decryptKey(CXSecretBytes::fromText(password), ActionSelectedFrom::test,
                             [&](DecryptionResult result) { outcome = std::move(result); });
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return outcome.has_value(); }));
    // If the wait ended without an answer, the expectation above has already failed the test; the
    // unknown error lets the caller go on without reading an empty optional.
    return outcome.value_or(DecryptionResult(std::make_exception_ptr(CommonError::unknown())));
}

std::optional<CommonError::Case> DecryptionFixture::failureOf(const DecryptionResult& result) {
    const auto* error = std::get_if<std::exception_ptr>(&result);
    if (!error) {
        // No value means the decryption succeeded.
        return std::nullopt;
    }
    try {
        std::rethrow_exception(*error);
    } catch (const CommonError& common) {
        return common.kind();
    } catch (...) {
        // Any other exception type is reported as unknown too, so that case does not prove a
        // CommonError was thrown.
        return CommonError::Case::unknown;
    }
}

std::vector<std::uint8_t> DecryptionFixture::keyOf(const DecryptionResult& result) {
    // A failure gives an empty vector, so comparing with an expected key fails instead of
    // throwing.
    const auto* key = std::get_if<CXSecretBytes>(&result);
    return key ? std::vector<std::uint8_t>(key->bytes().begin(), key->bytes().end())
               : std::vector<std::uint8_t>();
}

}  // namespace unlocktest
