// The connection service against the emulator: the token request, its failures and the
// connection to the fixture's broker with the credentials of the reply.
#include <gtest/gtest.h>

#include <regex>

#include "ApiHarness.h"
#include "BrokerCase.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "mqtt/MosquittoClient.h"
#include "mqtt/testing/TestBroker.h"
#include "net/RetryPolicy.h"
#include "notifications/mqtt/NotifcationCenterConnectionService.h"

using namespace cofferix;
using dispatch::testing::runMainUntil;

namespace {

// Takes the connection service through its whole start: a token request to the emulator's API,
// decoding of the reply, configuration of the manager and the connection to the broker. `SetUp`
// builds manager and service around the harness's account, and the cases start the flow with
// `fetchConfig` or a stored ready listener. Results are read from the captured log and from the
// emulator's request log, narrowed to this case and account. Retry waits follow a fake clock, so a
// failed request is repeated only when a case moves it.
const net::RetryPolicy kRetryAtOnce(std::vector<net::AttemptTimeout>{{{1, 1000000}, {1, 1}}});
const std::string kTokens = "/v1/notifications/tokens";

class NotificationConnection : public apitest::ApiHarness {
protected:
    void SetUp() override {
        // The harness goes first, since m_account and m_service used below come from it.
        ApiHarness::SetUp();
        const auto state = mqtt::testing::emulatorStateFolder();
        ASSERT_TRUE(state.has_value());
        // Remembers the newest logged request before the service can send one, so requests of
        // earlier cases are left out later.
        m_since = apitest::lastLoggedId();
        m_manager = MqttManager::create(
            {.client = std::make_shared<mqtt::MosquittoClient>(),
             .currentUser = [this]() -> std::optional<User> {
                 // Looked at on every call, so a case can still sign the user out after the
                 // manager has been built.
                 if (!m_signedIn) {
                     return std::nullopt;
                 }
                 User user;
                 user.id = m_account.userId;
                 return user;
             },
             .platformUUID = [] { return std::optional<QString>(notificationtest::kPlatformUUID); },
             .pinnedCertificatePath = [pin = *state / "broker.der"] { return pin; },
             .logger = &m_log.logger()});
        // The ready listener is only stored, which lets a case choose the moment at which the user
        // becomes ready.
        m_connection = NotifcationCenterConnectionService::create(
            {.mqttClient = m_manager,
             .apiService = m_service,
             .retryPolicy = &kRetryAtOnce,
             .scheduling = {m_timing, dispatch::globalQueue(dispatch::QoS::Default)},
             .addUserBecameReadyListener =
                 [this](std::function<void()> listener) { m_readyListeners.push_back(listener); },
             .logger = &m_log.logger()});
    }

    void TearDown() override {
        // The service goes before the manager it works on.
        m_connection.reset();
        m_manager.reset();
    }

    // This account's token requests since the case began.
    std::vector<nlohmann::json> tokenRequests() const {
        std::vector<nlohmann::json> found;
        for (const auto& entry :
             apitest::loggedRequests(QString::fromStdString(kTokens), m_since)) {
            // The request log can hold other accounts too. It keeps the user id as text, hence the
            // conversion.
            if (entry["user_id"] == std::to_string(m_account.userId)) {
                found.push_back(entry);
            }
        }
        return found;
    }

    bool connected() {
        // Expects exactly one acknowledged connection, so it suits only the first connection of a
        // case.
        return runMainUntil([&] { return m_log.count("MQTT: connect ack success") == 1; });
    }

    dispatch::testing::FakeClock m_clock;
    dispatch::SerialQueue m_timing{"notification-connection-test", m_clock};
    std::int64_t m_since = 0;
    bool m_signedIn = true;
    std::shared_ptr<MqttManager> m_manager;
    std::shared_ptr<NotifcationCenterConnectionService> m_connection;
    std::vector<std::function<void()>> m_readyListeners;
};

TEST_F(NotificationConnection, AsksForTheBrokerAndConnectsWithTheReply) {
    m_connection->fetchConfig();
    ASSERT_TRUE(connected()) << ::testing::PrintToString(m_log.lines());
    const auto requests = tokenRequests();
    ASSERT_EQ(requests.size(), 1u);
    nlohmann::json body = requests[0]["body"];
    // The log may hold the body as text containing JSON; it is then parsed once more to get at the
    // fields.
    if (body.is_string()) {
        body = nlohmann::json::parse(body.get<std::string>());
    }
    ASSERT_TRUE(body.is_object()) << requests[0].dump();
    EXPECT_TRUE(
        std::regex_match(body["app_user_uid"].get<std::string>(), std::regex("[0-9A-F]{64}")));
    // The uid sent to the API must be the one the manager itself reports, because the manager also
    // signs in to the broker under it.
    EXPECT_EQ(body["app_user_uid"], *m_manager->appUserUid());
    EXPECT_EQ(body["platform_id"], 100);
    EXPECT_TRUE(m_connection->isConnectedOrConnecting());
}

TEST_F(NotificationConnection, AReplyWithoutPasswordConfiguresNothing) {
    // The status is 200, so the request itself succeeds and only decoding fails, for want of a
    // password.
    addFault({{"path", kTokens},
              {"status", 200},
              {"body", R"({"endpoint": "mqtts://127.0.0.1:8883", "username": "u"})"}});
    m_connection->fetchConfig();
    ASSERT_TRUE(runMainUntil(
        [&] { return m_log.count("Error: trying to decode NotificationConfig") == 1; }));
    EXPECT_FALSE(m_manager->isConfigured());
    EXPECT_FALSE(m_connection->isConnectedOrConnecting());
    // A reply that cannot be decoded is not retried, unlike the failed request in the next case.
    EXPECT_EQ(m_connection->retryAttempt(), 0);
}

TEST_F(NotificationConnection, AFailedRequestIsRetried) {
    // The fault applies to the first attempt only, so the retry gets the emulator's real reply.
    addFault({{"path", kTokens}, {"status", 500}, {"attempts", {1}}});
    m_connection->fetchConfig();
    ASSERT_TRUE(runMainUntil([&] { return m_log.count("Nc: ") == 1; }));
    EXPECT_FALSE(m_connection->isConnectedOrConnecting());
    EXPECT_EQ(m_connection->retryAttempt(), 1);
    m_clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(connected()) << ::testing::PrintToString(m_log.lines());
    // The retry asks for the tokens again: one failed request and one answered.
    EXPECT_EQ(tokenRequests().size(), 2u);
    EXPECT_EQ(m_connection->retryAttempt(), 0);
}

TEST_F(NotificationConnection, NoStoredUserSendsNothing) {
    m_signedIn = false;
    m_connection->fetchConfig();
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(tokenRequests().empty());
}

TEST_F(NotificationConnection, TheReadyListenerFetchesOnce) {
    // Creating the service registers exactly one listener. The check also guards the index used
    // next.
    ASSERT_EQ(m_readyListeners.size(), 1u);
    m_readyListeners[0]();
    ASSERT_TRUE(connected());
    // Connecting or connected: the listener leaves it alone.
    m_readyListeners[0]();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(tokenRequests().size(), 1u);
}

}  // namespace
