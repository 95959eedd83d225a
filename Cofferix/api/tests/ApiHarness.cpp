/*
 * Builds a real client stack against the emulator for each test. Executor, renewal and SetUp share
 * one key store, so a token saved there is the one that requests use. run() turns the asynchronous
 * completion into a return value by driving the main queue.
 */
#include "ApiHarness.h"

#include <QUuid>

#include "api/ApiBaseURLs.h"
#include "api/NetworkSession.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"

namespace apitest {

using namespace cofferix;

ApiHarness::ApiHarness()
    : m_listenerService(std::make_shared<UserAPIStateListenerService>()),
      m_crashReporter(std::make_shared<RecordingCrashReporter>()),
      m_handler(
          std::make_shared<APIErrorHandler>(m_listenerService, m_log.logger(), m_crashReporter)) {
    // The handler takes its logger from m_log, which works because m_log is declared before it and
    // so is constructed first.
    auto executor = std::make_shared<APIRequestExecutor>(
        std::make_shared<NetworkSession>(caBundlePath()), store(),
        QStringLiteral("VexoApp Linux (regular/1.0) Linux/6.1.0"), apiBaseURL());
    m_service = APIService::create(executor, m_handler);
    m_renewal = std::make_shared<EmulatorRenewal>(m_service, store());
    m_handler->setTokenRenewalDelegate(m_renewal);
    m_listenerService->delegates().add(&m_listener);
}

void ApiHarness::SetUp() {
    m_account = createAccount();
    store().saveString(KeychainValueKey::token, m_account.token);
    store().saveString(KeychainValueKey::renewToken, m_account.renewToken);
}

KeychainStringStore& ApiHarness::store() {
    return KeychainStringStore::shared();
}

RequestResult ApiHarness::run(const ApiRequest& request, const RequestOptions& options) {
    int calls = 0;
    std::optional<RequestResult> result;
    m_service->executeRequest(
        request, nullptr,
        [&](RequestResult r) {
            ++calls;
            result = std::move(r);
        },
        options);
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
    // Lets a surplus completion arrive while the captured locals still exist, so the count below
    // can notice it.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(calls, 1);
    // If no result came in time, the caller gets an unknown error instead of an access to an empty
    // optional.
    return result.value_or(RequestResult(CommonError::unknown()));
}

void ApiHarness::addFault(nlohmann::json rule, bool forThisUser) {
    if (forThisUser) {
        rule["user_id"] = std::to_string(m_account.userId);
    }
    const auto answer = emulatorCall("POST", "/_emulator/faults", rule);
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(answer.status, 201) << answer.body.dump();
}

std::string ApiHarness::uniqueEchoPath() {
    return "/test/echo/" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

}  // namespace apitest
