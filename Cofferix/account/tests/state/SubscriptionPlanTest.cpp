/*
 * Runs the real subscription service against the emulator and checks how the list of services it
 * fetches becomes a plan and an expiry date. Each case seeds or fakes one answer to
 * /v1/users/services, runs an update to its completion on the main loop, then compares the stored
 * bytes, the plans sent to the delegate and the two getters. The stored list is the shared state:
 * the getters answer from it, so a failed update has to leave it byte for byte as it was. The
 * fixture must register its delegate before the first update, or a notification would be missed.
 */
#include <QObject>

#include "AccountHarness.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "api/records/ServiceDate.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/settings/PersistentStorage.h"

namespace accounttest {
namespace {

using namespace cofferix;
using Json = nlohmann::json;

// Appends instead of keeping the latest plan, so a test can tell one notification from two, or
// from none.
class RecordingPlanDelegate final : public QObject, public SubscriptionStatusServiceDelegate {
public:
    void subscriptionStatusChanged(UserPlan plan) override { plans.push_back(plan); }
    std::vector<UserPlan> plans;
};

// Dereferences the parsed date without a check, so pass only text that readServiceDate can read.
// The rows below use the Z form while the seeded JSON uses +0000, and both must give the same
// instant.
std::chrono::sys_seconds date(const char* text) {
    return *api::readServiceDate(text);
}

class SubscriptionPlan : public AccountHarness {
public:
    void SetUp() override {
        AccountHarness::SetUp();
        m_subscriptions = SubscriptionStatusService::create(m_service, PersistentStorage::shared(),
                                                            m_log.logger());
        m_subscriptions->delegates().add(&m_delegate);
    }
    void seedServices(const Json& services) {
        const auto answer = apitest::emulatorCall(
            "POST", "/_emulator/accounts",
            Json{{"email", "plan-" + std::to_string(m_account.userId) + "@example.com"},
                 {"user_id", m_account.userId},
                 {"services", services}});
        ASSERT_EQ(answer.status, 201) << answer.body.dump();
    }
    std::optional<CommonError> update() {
        // The outer optional says whether the completion has run, the inner one whether it carried
        // a failure. With a single optional, success would look the same as still waiting.
        std::optional<std::optional<CommonError>> result;
        m_subscriptions->updateSubscriptionExpirationInfo(
            [&](const std::optional<CommonError>& failure) { result = failure; });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
        // After a timeout the outer optional is empty and the caller gets an unknown error, so a
        // completion that never ran cannot pass for a success.
        return result.value_or(CommonError::unknown());
    }
    std::optional<QByteArray> stored() const {
        return PersistentStorage::shared()->get(defaultsKeys::currentUserServices);
    }

    std::shared_ptr<SubscriptionStatusService> m_subscriptions;
    RecordingPlanDelegate m_delegate;
};

}  // namespace

TEST_F(SubscriptionPlan, NoStoredListIsFreemiumWithoutExpiry) {
    EXPECT_EQ(m_subscriptions->userPlan(), UserPlan::freemium);
    EXPECT_FALSE(m_subscriptions->subscriptionExpirationDate());
}

TEST_F(SubscriptionPlan, PlanAndExpiryFromTheFetchedServices) {
    struct Row {
        const char* name;
        Json services;                    // laid over the emulator's default service
        std::optional<std::string> body;  // the answer's exact text instead
        bool decodes;
        std::size_t storedCount;
        UserPlan plan;
        std::optional<std::chrono::sys_seconds> expiry;
    };
    // The two entries differ in plan, identifier and date, so each expected value can be traced to
    // the entry it came from. Fields not named here are filled in by the emulator.
    const Json business{{"subscription_type", "Business"},
                        {"service", {{"identifier", "locker_business"}}},
                        {"expires_at", "2031-01-01T00:00:00+0000"}};
    const Json locker{{"subscription_type", "Premium"}, {"expires_at", "2032-02-02T00:00:00+0000"}};
    // Raw text is needed because the emulator would fill in a default expires_at for a seeded
    // service. Apart from that missing field the entry is a complete active Premium service.
    const std::string withoutExpiry =
        R"([{"id":1,"created_at":"2026-01-01T00:00:00+0000","updated_at":"2026-01-01T00:00:00+0000",)"
        R"("service":{"id":1,"created_at":"2026-01-01T00:00:00+0000",)"
        R"("updated_at":"2026-01-01T00:00:00+0000","name":"Locker","identifier":"locker",)"
        R"("type":"subscription"},"active":true,"subscription_type":"Premium"}])";
    // With business first and locker second, the plan is business, from the first entry, while the
    // expiry is 2032-02-02, from the second, so the two values are not read from the same entry. A
    // lower-case "premium" matches no paid plan and gives freemium, yet its date still counts. One
    // bad entry rejects the whole list, even next to a valid one; those rows expect business and
    // 2031-01-01, the values of the earlier list.
    const std::vector<Row> rows{
        {"an empty list", Json::array(), {}, true, 0, UserPlan::freemium, {}},
        {"an inactive service only",
         Json::array({{{"active", false}}}),
         {},
         true,
         0,
         UserPlan::freemium,
         {}},
        {"a lower-case plan name",
         Json::array({{{"subscription_type", "premium"}, {"expires_at", "2030-03-03T00:00:00Z"}}}),
         {},
         true,
         1,
         UserPlan::freemium,
         date("2030-03-03T00:00:00Z")},
        {"business first, locker second",
         Json::array({business, locker}),
         {},
         true,
         2,
         UserPlan::business,
         date("2032-02-02T00:00:00Z")},
        {"an inactive service is left out",
         Json::array({{{"active", false}}, locker}),
         {},
         true,
         1,
         UserPlan::premium,
         date("2032-02-02T00:00:00Z")},
        {"an unknown identifier",
         Json::array({locker, {{"service", {{"identifier", "locker_pro"}}}}}),
         {},
         false,
         0,
         UserPlan::business,
         date("2031-01-01T00:00:00Z")},
        {"a missing expires_at", Json::array(), withoutExpiry, false, 0, UserPlan::business,
         date("2031-01-01T00:00:00Z")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The list an earlier fetch stored: one active business service with a locker service.
        const Json previous = Json::array({{{"id", 7},
                                            {"created_at", "2026-01-01T00:00:00+0000"},
                                            {"updated_at", "2026-01-01T00:00:00+0000"},
                                            {"service",
                                             {{"id", 1},
                                              {"created_at", "2026-01-01T00:00:00+0000"},
                                              {"updated_at", "2026-01-01T00:00:00+0000"},
                                              {"name", "Locker"},
                                              {"identifier", "locker"},
                                              {"type", "subscription"}}},
                                            {"expires_at", "2031-01-01T00:00:00+0000"},
                                            {"active", true},
                                            {"subscription_type", "Business"}}});
        const QByteArray previousBytes = QByteArray::fromStdString(previous.dump());
        // Every row starts from this list again. Without the reset, a failing row would be
        // compared with whatever the row before it had stored.
        PersistentStorage::shared()->set(defaultsKeys::currentUserServices, previousBytes);
        seedServices(row.services);
        // Lives for one pass of the loop, so the fixed body of one row does not answer the request
        // of the next.
        std::optional<apitest::ScopedFault> fault;
        if (row.body) {
            fault.emplace(Json{{"path", "/v1/users/services"},
                               {"user_id", std::to_string(m_account.userId)},
                               {"status", 200},
                               {"body", *row.body}});
        }
        m_delegate.plans.clear();
        // The log runs on through all rows, so the failing branch checks for exactly one line more
        // than this count.
        const std::size_t parseLines = m_log.count("Subscriptions failed to parse from JSON");

        const auto failure = update();

        if (row.decodes) {
            EXPECT_FALSE(failure);
            // If nothing is stored, the text "null" parses to a JSON null and the array check
            // fails with a clear message instead of the parser throwing on empty input.
            const auto list = Json::parse(stored().value_or("null").toStdString());
            ASSERT_TRUE(list.is_array());
            EXPECT_EQ(list.size(), row.storedCount);
            // Exactly one notification is expected even when the plan stays the same: the business
            // row goes from business to business and still reports once.
            EXPECT_EQ(m_delegate.plans, std::vector<UserPlan>{row.plan});
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind(), CommonError::Case::failedToDecode);
            // Compares raw bytes, so even rewriting the same list in another layout would fail.
            EXPECT_EQ(stored(), previousBytes);
            EXPECT_TRUE(m_delegate.plans.empty());
            EXPECT_EQ(m_log.count("Subscriptions failed to parse from JSON"), parseLines + 1);
        }
        EXPECT_EQ(m_subscriptions->userPlan(), row.plan);
        EXPECT_EQ(m_subscriptions->subscriptionExpirationDate(), row.expiry);
    }
}

// A refused request differs from an unreadable answer in the line it logs, but the outcome is the
// same: the stored list stays and the delegate hears nothing.
TEST_F(SubscriptionPlan, AFailedRequestKeepsTheListAndIsLogged) {
    PersistentStorage::shared()->set(defaultsKeys::currentUserServices, QByteArray("[]"));
    addFault({{"path", "/v1/users/services"}, {"status", 500}});
    const auto failure = update();
    ASSERT_TRUE(failure);
    EXPECT_EQ(stored(), QByteArray("[]"));
    EXPECT_TRUE(m_delegate.plans.empty());
    EXPECT_EQ(m_log.count("Failed to update subscription: "), 1u);
}

}  // namespace accounttest
