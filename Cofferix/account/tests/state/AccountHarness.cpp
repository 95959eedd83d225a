/*
 * Wires the account client stack to the emulator for each test and gives it a signed-in account.
 * The constructor links listener service, error handler, API service, counting wrapper and token
 * service; SetUp then creates the account and saves its two tokens in the shared keychain store.
 * The helpers that talk to the emulator use that account, so they need SetUp first.
 */
#include "AccountHarness.h"

#include "api/ApiBaseURLs.h"
#include "api/ApiRequests.h"
#include "api/NetworkSession.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"

namespace accounttest {

using namespace cofferix;

std::shared_ptr<APIRequestCancallable> CountingApiService::executeRequest(
    const ApiRequest& request, dispatch::Queue* queue, APICompletion completion,
    const RequestOptions& options) {
    // Counts before forwarding, so a renewal that later fails is counted too.
    if (request->path() == kRenewTokenPath) {
        ++m_renewals;
    }
    return m_inner->executeRequest(request, queue, std::move(completion), options);
}

// Members are initialised in the header's order, not this list's: m_handler reads
// m_listenerService and m_log, and m_client reads m_core, so those must stay declared earlier.
AccountHarness::AccountHarness()
    : m_listenerService(std::make_shared<UserAPIStateListenerService>()),
      m_handler(std::make_shared<APIErrorHandler>(
          m_listenerService, m_log.logger(), std::make_shared<apitest::RecordingCrashReporter>())),
      m_core(std::make_shared<coretest::FakeCore>()),
      m_client(std::make_shared<CXCoreClient>(m_core)) {
    auto executor = std::make_shared<APIRequestExecutor>(
        std::make_shared<NetworkSession>(caBundlePath()), store(),
        QStringLiteral("VexoApp Linux (regular/1.0) Linux/6.1.0"), apiBaseURL());
    m_service = APIService::create(executor, m_handler);
    m_counting = std::make_shared<CountingApiService>(m_service);
    // Takes the counting wrapper, not m_service, so renewals() sees what the token service sends.
    m_tokens = VaultTokenService::create(m_counting, *m_handler, m_client, store());
    m_listenerService->delegates().add(&m_listener);
}

void AccountHarness::SetUp() {
    m_account = apitest::createAccount();
    store().saveString(KeychainValueKey::token, m_account.token);
    store().saveString(KeychainValueKey::renewToken, m_account.renewToken);
}

KeychainStringStore& AccountHarness::store() {
    return KeychainStringStore::shared();
}

void AccountHarness::addFault(nlohmann::json rule) {
    // Overwrites a user_id already in the rule.
    rule["user_id"] = std::to_string(m_account.userId);
    const auto answer = apitest::emulatorCall("POST", "/_emulator/faults", rule);
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_EQ(answer.status, 201) << answer.body.dump();
}

void AccountHarness::forgetStoredUser() {
    using namespace cofferix;
    for (const auto key : {defaultsKeys::currentUserData, defaultsKeys::currentUserIdentityData,
                           defaultsKeys::currentUserKeychainData}) {
        PersistentStorage::shared()->set(key, std::nullopt);
    }
}

void AccountHarness::revokeAccessToken() {
    const auto answer =
        apitest::emulatorCall("POST", "/_emulator/accounts/tokens/revoke",
                              nlohmann::json{{"token", m_account.token.toStdString()}});
    ASSERT_EQ(answer.status, 204);
}

std::size_t AccountHarness::ourRequestsSince(const QString& path, std::int64_t since) {
    std::size_t count = 0;
    for (const auto& call : apitest::loggedRequests(path, since)) {
        // An entry counts only when its path is equal and its user_id, compared as text, is this
        // account's.
        count += call["path"] == path.toStdString() &&
                         call["user_id"] == std::to_string(m_account.userId)
                     ? 1
                     : 0;
    }
    return count;
}

}  // namespace accounttest
