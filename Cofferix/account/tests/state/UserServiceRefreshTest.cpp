/*
 * Drives the real user service through its refresh: fetch and store the user, look up the
 * identity, fall back to the legacy keychain record if there is none, then update the subscription
 * and the folder items together. Network answers come from the emulator, folder items from a
 * scripted service that the test must answer itself, and subscription completions pass through a
 * wrapper that can hold them back. Tests compare request, fetch and update counts taken before and
 * after a refresh to see how far the chain got. The main loop has to be run for anything to
 * complete, and a refresh does not finish until its items fetch has been answered or failed.
 */
#include "AccountHarness.h"
#include "StoredRecords.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "account/user/UserService.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "userstore/testing/ScriptedFolderItemsService.h"

namespace accounttest {
namespace {

using namespace cofferix;
using Json = nlohmann::json;

// The real subscription service, whose completions the test may hold and release in an order
// of its choosing.
class HeldSubscriptions final : public SubscriptionStatusServiceProtocol {
public:
    explicit HeldSubscriptions(std::shared_ptr<SubscriptionStatusServiceProtocol> inner)
        : m_inner(std::move(inner)) {}

    void updateSubscriptionExpirationInfo(AccountCompletion completion) override {
        // Counted when the update is asked for, before the inner service answers, so a held or
        // failed update counts too.
        ++updates;
        m_inner->updateSubscriptionExpirationInfo(
            [this, completion](const std::optional<CommonError>& failure) {
                // The flag is read when the inner service finishes, not when the update starts, so
                // setting it at any time before the answer arrives is enough.
                if (hold) {
                    // Copies the failure into the closure, because the reference passed in need
                    // not outlive this call.
                    held.push_back([completion, failure] { completion(failure); });
                } else {
                    completion(failure);
                }
            });
    }
    UserPlan userPlan() const override { return m_inner->userPlan(); }
    std::optional<std::chrono::sys_seconds> subscriptionExpirationDate() const override {
        return m_inner->subscriptionExpirationDate();
    }
    MulticastDelegate<SubscriptionStatusServiceDelegate>& delegates() override {
        return m_inner->delegates();
    }

    std::atomic<int> updates = 0;
    bool hold = false;
    std::vector<std::function<void()>> held;  // main thread only

private:
    const std::shared_ptr<SubscriptionStatusServiceProtocol> m_inner;
};

class UserServiceRefresh : public AccountHarness {
public:
    void SetUp() override {
        AccountHarness::SetUp();
        // Drops any user left in the shared settings before the service exists, so each test
        // decides for itself whether a stored user is there at the start.
        forgetStoredUser();
        m_subscriptions = std::make_shared<HeldSubscriptions>(SubscriptionStatusService::create(
            m_service, PersistentStorage::shared(), m_log.logger()));
        m_items = std::make_shared<userstoretest::ScriptedFolderItemsService>();
        // The service gets the wrapper, not the real subscription service, so every update it asks
        // for can be counted and held. The last closure stands where the app would check
        // readiness; here it only counts.
        m_userService = UserService::create(
            {m_service, m_subscriptions,
             FolderItemsStorageRepository::create(m_items, m_log.logger()),
             PersistentStorage::shared(), &store(), [this] { ++m_readyChecks; }},
            m_log.logger());
    }
    void seed(const char* path, const Json& body) {
        const auto answer = apitest::emulatorCall("POST", path, body);
        ASSERT_EQ(answer.status, 201) << answer.body.dump();
    }
    // Runs the refresh to its one completion, answering each items fetch as it comes.
    std::optional<CommonError> refresh() {
        // Both variables are captured by reference, so this function has to stay in the loop below
        // until the completion has run.
        int calls = 0;
        std::optional<CommonError> result;
        m_userService->fetchCurrentUser([&](const std::optional<CommonError>& failure) {
            ++calls;
            result = failure;
        });
        std::size_t answered = 0;
        while (calls == 0) {
            // Wakes for either of two events: the completion ran, or an items fetch is waiting for
            // an answer. Waiting for the completion alone would hang, since it depends on that
            // answer.
            const bool moved = dispatch::testing::runMainUntil(
                [&] { return calls > 0 || m_items->calls().size() > answered; });
            EXPECT_TRUE(moved);
            if (!moved) {
                // A timeout ends the loop; otherwise a refresh that never completes would keep the
                // test here forever.
                break;
            }
            if (m_items->calls().size() > answered) {
                // Answers fetches in order by index. Fetches answered by an earlier refresh must
                // not exist when this starts from 0 again, unless answering an index twice is
                // harmless to the script.
                m_items->respond(answered++, api::CofferixItems{});
            }
        }
        // Lets queued work run before the count is checked, so a second completion arriving late
        // is caught as well.
        dispatch::testing::drainMainQueue();
        EXPECT_EQ(calls, 1);
        return result;
    }
    std::optional<QByteArray> stored(DefaultsKey<std::optional<QByteArray>> key) const {
        return PersistentStorage::shared()->get(key);
    }
    std::size_t ourRequests(const char* path, std::int64_t since) {
        return ourRequestsSince(QString::fromLatin1(path), since);
    }

    std::shared_ptr<HeldSubscriptions> m_subscriptions;
    std::shared_ptr<userstoretest::ScriptedFolderItemsService> m_items;
    std::shared_ptr<UserService> m_userService;
    int m_readyChecks = 0;
};

}  // namespace

TEST_F(UserServiceRefresh, TheChainOverSeededAccounts) {
    // Names which of the two key records should be in the settings afterwards; no row expects
    // both.
    enum class Stored { identity, keychain, neither };
    struct Row {
        const char* name;
        std::function<void(UserServiceRefresh&)> seed;
        std::optional<CommonError::Case> failure;
        Stored stored;
        bool keychainRequested;
        bool tokensKept;
        bool itemsRefreshed;
    };
    const auto identity = [](Json keys) {
        // Captures the keys by value, because the returned closure sits in the table and runs
        // after the factory call has returned.
        return [keys](UserServiceRefresh& t) {
            t.seed("/_emulator/identities",
                   {{"user_id", t.m_account.userId}, {"identity", {{"keys", keys}}}});
        };
    };
    const auto keychain = [](bool withDekInfo, bool active) {
        return [withDekInfo, active](UserServiceRefresh& t) {
            t.seed("/_emulator/identities/keychains",
                   {{"user_id", t.m_account.userId},
                    {"keychain", keychainJson("guid-" + std::to_string(t.m_account.userId),
                                              withDekInfo, active)}});
        };
    };
    using C = CommonError::Case;
    // The identity decides the path. With one present, the keychain endpoint is not asked, even if
    // the identity turns out to have no keys. With none, the legacy record is asked for, and a
    // missing or inactive one still counts as success with no keys stored. Two rows end in
    // wrongDekInfo, and those are the ones that lose both tokens; a failed identity request ends
    // the refresh but keeps them. No failing row reaches the items or subscription step.
    const std::vector<Row> rows{
        {"identity present",
         identity(Json::array({identityKeysJson(true)})),
         {},
         Stored::identity,
         false,
         true,
         true},
        {"no identity, a legacy record",
         keychain(true, true),
         {},
         Stored::keychain,
         true,
         true,
         true},
        {"identity without keys", identity(Json::array()), C::wrongDekInfo, Stored::neither, false,
         false, false},
        {"no identity, no legacy record",
         [](UserServiceRefresh&) {},
         {},
         Stored::neither,
         true,
         true,
         true},
        {"no identity, an inactive legacy record",
         keychain(true, false),
         {},
         Stored::neither,
         true,
         true,
         true},
        {"legacy record without dek_info", keychain(false, true), C::wrongDekInfo, Stored::neither,
         true, false, false},
        {"identity request fails",
         [](UserServiceRefresh& t) {
             t.addFault({{"path", "/v2/users/identities"}, {"status", 500}});
         },
         C::custom, Stored::neither, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new account for each row keeps the identities and keychains seeded by earlier rows out
        // of this one.
        m_account = apitest::createAccount();
        // Saved again for each row, since a wrongDekInfo row removes both tokens and the next
        // refresh needs them.
        store().saveString(KeychainValueKey::token, m_account.token);
        store().saveString(KeychainValueKey::renewToken, m_account.renewToken);
        forgetStoredUser();
        row.seed(*this);
        // Taken after seeding and just before the refresh, so that only requests made by this
        // row's refresh are counted.
        const auto before = apitest::lastLoggedId();
        const std::size_t itemsBefore = m_items->calls().size();
        const int updatesBefore = m_subscriptions->updates;

        const auto failure = refresh();

        EXPECT_EQ(failure.has_value(), row.failure.has_value());
        // The kind is compared only when both sides hold a failure; a mismatch in presence has
        // already been reported above, and this avoids reading an empty optional.
        if (failure && row.failure) {
            EXPECT_EQ(failure->kind(), *row.failure) << failure->errorDescription().toStdString();
        }
        const auto user = stored(defaultsKeys::currentUserData);
        // Holds for the failing rows too: the user is stored before the identity step, so a later
        // failure does not take it back.
        ASSERT_TRUE(user);
        EXPECT_EQ(Json::parse(user->toStdString())["id"], m_account.userId);
        EXPECT_EQ(stored(defaultsKeys::currentUserIdentityData).has_value(),
                  row.stored == Stored::identity);
        EXPECT_EQ(stored(defaultsKeys::currentUserKeychainData).has_value(),
                  row.stored == Stored::keychain);
        EXPECT_EQ(ourRequests("/v1/users/keychains", before), row.keychainRequested ? 1u : 0u);
        EXPECT_EQ(store().loadString(KeychainValueKey::token).has_value(), row.tokensKept);
        EXPECT_EQ(store().loadString(KeychainValueKey::renewToken).has_value(), row.tokensKept);
        EXPECT_EQ(m_items->calls().size() - itemsBefore, row.itemsRefreshed ? 1u : 0u);
        // Items and subscription go together: a row either starts both exactly once or starts
        // neither.
        EXPECT_EQ(m_subscriptions->updates - updatesBefore, row.itemsRefreshed ? 1 : 0);
    }
}

// Covers the four combinations of a good or failing subscription with either half answered first.
// The items refresh fails in all four, so the subscription is the only thing that can explain a
// difference in the result.
TEST_F(UserServiceRefresh, TheSubscriptionUpdateAloneDecidesWhateverTheOrder) {
    seed("/_emulator/identities",
         {{"user_id", m_account.userId},
          {"identity", {{"keys", Json::array({identityKeysJson(true)})}}}});
    for (const bool subscriptionFails : {true, false}) {
        for (const bool itemsFirst : {true, false}) {
            SCOPED_TRACE(std::string(subscriptionFails ? "failing" : "good") + " subscription, " +
                         (itemsFirst ? "items first" : "subscription first"));
            std::optional<apitest::ScopedFault> fault;
            if (subscriptionFails) {
                fault.emplace(Json{{"path", "/v1/users/services"},
                                   {"user_id", std::to_string(m_account.userId)},
                                   {"status", 500}});
            }
            // Must be set before the refresh starts, or the subscription could complete before the
            // test has chosen the order.
            m_subscriptions->hold = true;
            m_subscriptions->held.clear();
            const std::size_t itemsBefore = m_items->calls().size();
            int calls = 0;
            std::optional<CommonError> result;
            m_userService->fetchCurrentUser([&](const std::optional<CommonError>& failure) {
                ++calls;
                result = failure;
            });
            // Both halves have to be outstanding before either is answered. The held closure
            // appears only once the real request has finished, so its success or failure is
            // already settled here.
            ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
                return m_items->calls().size() > itemsBefore && !m_subscriptions->held.empty();
            }));
            // The count taken before the refresh is also the index of the new fetch: after two
            // earlier fetches it is 2, and the new one is number 2 counting from 0.
            const auto answerItems = [&] {
                // The items refresh fails: it must not decide either way.
                m_items->fail(itemsBefore, std::make_exception_ptr(CommonError::unknown()));
                dispatch::testing::drainMainQueue();
            };
            const auto answerSubscription = [&] {
                m_subscriptions->held.front()();
                dispatch::testing::drainMainQueue();
            };
            if (itemsFirst) {
                answerItems();
                // One answer is not enough, whichever comes first: the completion waits for both
                // halves. The other branch checks the same with the order turned round.
                EXPECT_EQ(calls, 0);
                answerSubscription();
            } else {
                answerSubscription();
                EXPECT_EQ(calls, 0);
                answerItems();
            }
            ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return calls > 0; }));
            dispatch::testing::drainMainQueue();
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(result.has_value(), subscriptionFails);
            if (result) {
                // The caller sees failedToUpdateUser, not the error that the failed services
                // request itself produced.
                EXPECT_EQ(result->kind(), CommonError::Case::failedToUpdateUser);
            }
        }
    }
}

TEST_F(UserServiceRefresh, WithoutAStoredUserTheInitialCompletionRunsAtOnce) {
    const auto before = apitest::lastLoggedId();
    int calls = 0;
    // Starts with an error in it, so the check below that it is empty proves the completion was
    // called with no failure.
    std::optional<CommonError> result = CommonError::unknown();
    m_userService->startUpdatingUserData([&](const std::optional<CommonError>& failure) {
        ++calls;
        result = failure;
    });
    // Checked before the main queue is run, so the completion must have been called inside
    // startUpdatingUserData itself.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(ourRequests("/v2/users/current", before), 0u);
    ASSERT_TRUE(m_userService->updateUserDataTimer());
    EXPECT_TRUE(m_userService->updateUserDataTimer()->isActive());
    // The interval is in milliseconds: 3600 * 1000 is 3,600,000, one hour. The timer runs even
    // though there is no user yet.
    EXPECT_EQ(m_userService->updateUserDataTimer()->interval(), 3600 * 1000);
}

TEST_F(UserServiceRefresh, ASecondStartReplacesTheFirstCompletion) {
    // A stored user is needed here; without one the first start would call its completion at once
    // and there would be nothing to replace.
    PersistentStorage::shared()->set(defaultsKeys::currentUserData,
                                     bytes(userJson(m_account.userId, true)));
    int first = 0;
    int second = 0;
    m_userService->startUpdatingUserData([&](const std::optional<CommonError>&) { ++first; });
    const QTimer* firstTimer = m_userService->updateUserDataTimer();
    m_userService->startUpdatingUserData([&](const std::optional<CommonError>&) { ++second; });
    EXPECT_NE(m_userService->updateUserDataTimer(), firstTimer);
    std::size_t answered = 0;
    // Both ticks refresh; the items fetches are answered as they come.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        // The fetches are answered inside the condition because each refresh waits for its own,
        // and the second may come after the first has been answered.
        while (m_items->calls().size() > answered) {
            m_items->respond(answered++, api::CofferixItems{});
        }
        // Waiting for the second completion alone could stop too early. Two items fetches and two
        // subscription updates show that both refreshes got through to their last step, which
        // makes the zero for the first completion meaningful.
        return second > 0 && answered == 2 && m_subscriptions->updates == 2;
    }));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace accounttest

namespace accounttest {

// An answer with status 200 but an id of the wrong type stops the chain at its first step: the
// earlier user stays in place byte for byte, the readiness check is not run and no identity is
// requested.
TEST_F(UserServiceRefresh, AUserAnswerThatDoesNotDecodeIsNotStored) {
    const QByteArray previous = bytes(userJson(m_account.userId, true));
    PersistentStorage::shared()->set(defaultsKeys::currentUserData, previous);
    addFault(
        {{"path", "/v2/users/current"}, {"status", 200}, {"body", R"({"id":"not a number"})"}});
    const auto before = apitest::lastLoggedId();
    const auto failure = refresh();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), CommonError::Case::failedToDecode);
    EXPECT_EQ(stored(defaultsKeys::currentUserData), previous);
    EXPECT_EQ(m_log.count("Error: trying to decode User"), 1u);
    EXPECT_EQ(m_readyChecks, 0);
    EXPECT_EQ(ourRequests("/v2/users/identities", before), 0u);
}

}  // namespace accounttest
