// The marketing milestones as the marketing service receives them.
#include <QUuid>

#include "AnalyticsFixture.h"
#include "analytics/MarketingEvents.h"
#include "api/ApiRequests.h"
#include "dispatch/testing/MainLoop.h"

namespace analyticstest {
namespace {

using namespace cofferix;
using nlohmann::json;

// The emulator's marketing key unless a case sets another.
constexpr const char* kMarketingKey = "0123456789abcdef0123456789abcdef";

// Gives each case an e-mail address of its own, by which the case later picks its requests out of
// a log that it shares with others.
class MarketingTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // Id128 gives 32 hexadecimal digits without braces or dashes, so the address is valid and
        // will not turn up in another case's requests.
        m_email = "m" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + "@example.com";
    }

    // Writes the account data straight into the settings. A case that leaves this out runs as one
    // without a user.
    void storeUser() {
        const json user = {{"id", 77},
                           {"email", m_email},
                           {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                           {"created_at", "2024-01-02T03:04:05+0000"},
                           {"updated_at", "2024-01-02T03:04:05+0000"},
                           {"verified", true}};
        m_settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(user.dump()));
    }

    // Makes a fresh sender for each call; the noting network client is handed over through a
    // function, and a case may pass its own key.
    MarketingEvents events(const QString& key = kMarketingKey) {
        return MarketingEvents(
            {m_settings, [noting = m_noting] { return noting; }, m_baseURL, key});
    }

    // This case's requests to the intake, after `count` have completed.
    json logged(int count) {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. With a count of 0 the condition holds at once, which suits the cases
        // that expect no request.
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return m_noting->completed >= count; }));
        dispatch::testing::drainMainQueue();
        json mine = json::array();
        for (const auto& entry :
             apitest::loggedRequests(QStringLiteral("/api/events/track"), m_since)) {
            // The body is logged as text, so the address is looked for as a substring. The type is
            // tested first because get would throw on a body that is not a string.
            if (entry["body"].is_string() &&
                entry["body"].get<std::string>().find(m_email) != std::string::npos) {
                mine.push_back(entry);
            }
        }
        return mine;
    }

    std::string m_email;
};

// Lowers the names, since their case carries no meaning in HTTP. If a name occurs twice, the last
// value stays.
std::map<std::string, std::string> headersOf(const json& entry) {
    std::map<std::string, std::string> headers;
    for (const auto& pair : entry["headers"]) {
        headers[QString::fromStdString(pair[0]).toLower().toStdString()] = pair[1];
    }
    return headers;
}

TEST_F(MarketingTest, AStoredUserGetsOneRequestWithTheKeyAndTheJsonBody) {
    storeUser();
    // The usage-data choice does not stop these.
    m_settings->set(defaultsKeys::disableEvents, true);
    events().send(QStringLiteral("firstAppStart"));
    const json entries = logged(1);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0]["method"], "POST");
    EXPECT_EQ(entries[0]["status"], 200);
    // Parsed before comparing, so the order of keys is free while a third key would fail.
    EXPECT_EQ(json::parse(entries[0]["body"].get<std::string>()),
              (json{{"email", m_email}, {"eventName", "firstAppStart"}}));
    const auto headers = headersOf(entries[0]);
    EXPECT_EQ(headers.at("api-key"), "***");  // the emulator keeps no key in its log
    EXPECT_EQ(headers.at("content-type"), "application/json");
    EXPECT_EQ(headers.count("authorization"), 0U);
}

TEST_F(MarketingTest, WithoutAStoredUserNothingIsSent) {
    events().send(QStringLiteral("masterPassCreateSuccess"));
    // Nothing may even be started: without a stored user there is no address to send.
    EXPECT_TRUE(m_noting->started.empty());
}

// The user's address leaves the machine only towards a configured key.
class MarketingWithoutKey : public MarketingTest,
                            public testing::WithParamInterface<std::string> {};

TEST_P(MarketingWithoutKey, SendsNothing) {
    storeUser();
    events(QString::fromStdString(GetParam())).send(QStringLiteral("firstAppStart"));
    // Lets any work posted to the main queue run first, so that a request begun late would be seen
    // by the check below.
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(m_noting->started.empty());
    // Nothing with this user's address reached the service either.
    EXPECT_EQ(logged(0).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Keys, MarketingWithoutKey,
                         testing::Values(std::string(), std::string("   ")),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the key itself cannot serve as one.
                             return info.param.empty() ? "Empty" : "Blank";
                         });

TEST_F(MarketingTest, AWrongKeyIsRefusedOnceAndNothingIsRetried) {
    storeUser();
    // As long as the accepted key but different from it, so the request does go out and the
    // refusal comes from the service.
    events(QStringLiteral("ffffffffffffffffffffffffffffffff"))
        .send(QStringLiteral("masterPassCreateSuccess"));
    const json entries = logged(1);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0]["status"], 401);
    // One start rules out a retry; with renewal off, the 401 must not lead to a token renewal,
    // which the loop below checks from the service's side.
    EXPECT_EQ(m_noting->started.size(), 1U);
    EXPECT_FALSE(m_noting->options.at(0).renewal);
    EXPECT_EQ(m_log.count("Got api error: "), 1U);
    // No renewal of the account's token followed.
    for (const auto& entry : apitest::loggedRequests(kRenewTokenPath, m_since)) {
        // Other accounts may renew their tokens in the same log, so only this account's id is
        // ruled out. The log holds it as text, hence the conversion.
        EXPECT_NE(entry["user_id"], std::to_string(m_account.userId)) << entry.dump();
    }
}

}  // namespace
}  // namespace analyticstest
