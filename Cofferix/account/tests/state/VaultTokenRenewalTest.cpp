/*
 * Runs token renewal through the whole account harness: cases revoke the access token or subscribe
 * to a renewal directly, then pump the main loop until every expected answer has come. The checks
 * compare what the requests heard with three other places: the renewal counter, the key store and
 * the tokens the core was given. `m_account` keeps the tokens the case began with, so "changed"
 * and "unchanged" are judged against it. Waiting must come before the checks, since answers arrive
 * through queued work.
 */
#include <QThread>
#include <mutex>
#include <thread>

#include "AccountHarness.h"
#include "TokenOutcome.h"
#include "api/ApiRequests.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"

namespace accounttest {
namespace {

using namespace cofferix;

// Binds the shared helpers to the harness's own token service and core, so a case names only the
// outcome it watches.
class VaultTokenRenewal : public AccountHarness {
public:
    using Outcome = TokenOutcome;
    void subscribe(const std::shared_ptr<Outcome>& outcome) {
        // The qualified name is needed: inside the class the member `subscribe` hides the free
        // function, and an unqualified call would not find it.
        accounttest::subscribe(*m_tokens, outcome);
    }
    static bool ended(const std::shared_ptr<Outcome>& outcome) { return outcome->ended(); }
    std::vector<std::string> coreTokens() const { return accounttest::coreTokens(*m_core); }
};

}  // namespace

TEST_F(VaultTokenRenewal, ThreeRequestsAnswered401AtOnceShareOneRenewal) {
    revokeAccessToken();
    const auto before = apitest::lastLoggedId();
    int calls = 0;
    int successes = 0;
    for (int i = 0; i < 3; ++i) {
        m_service->executeRequest(std::make_shared<ApiRequestBuilderCurrentUser>(), nullptr,
                                  [&](RequestResult result) {
                                      ++calls;
                                      // Adds 1 for a body and 0 for an error, so three answers
                                      // with one failure would give `calls` 3 and `successes` 2.
                                      successes += std::holds_alternative<QByteArray>(result);
                                  });
    }
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return calls == 3; }));
    // Runs what is still queued after the third answer, so that a late extra renewal or listener
    // call would show in the counts below.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(m_counting->renewals(), 1);
    EXPECT_EQ(m_listener.calls(), 0);
    // The renew token works once: a second renewal would have been refused and signed out.
    EXPECT_GE(apitest::loggedRequests(QString::fromLatin1(kRenewTokenPath), before).size(), 1u);
    // All three repeats were accepted, so all carried the one new token.
    EXPECT_EQ(ourRequestsSince(QStringLiteral("/v2/users/current"), before), 3u);
    const auto token = store().loadString(KeychainValueKey::token);
    ASSERT_TRUE(token);
    EXPECT_NE(*token, m_account.token);
    EXPECT_NE(store().loadString(KeychainValueKey::renewToken), m_account.renewToken);
    // The whole vector is compared: handing the core the same token twice would fail here,
    // although the stored token would look right.
    EXPECT_EQ(coreTokens(), std::vector<std::string>{token->toStdString()});
}

TEST_F(VaultTokenRenewal, ConcurrentRenewalFromTheMainAndTheCoreQueueSendsOneRequest) {
    const auto onMain = std::make_shared<Outcome>();
    const auto onCore = std::make_shared<Outcome>();
    std::atomic<bool> asked = false;
    // The task spins on the core queue until the main thread sets `asked`, which brings the two
    // subscriptions as close together as possible. It relies on the scheduler running it off the
    // main thread; run in place, it would spin before `asked` could be set.
    m_client->scheduler().schedule([&, onCore] {
        while (!asked) {
            std::this_thread::yield();
        }
        subscribe(onCore);
    });
    asked = true;
    subscribe(onMain);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return ended(onMain) && ended(onCore); }));
    EXPECT_EQ(m_counting->renewals(), 1);
    // Both outcomes are locked in one step, which std::scoped_lock does without risk of deadlock
    // whatever order another thread takes them in.
    std::scoped_lock lock(onMain->mutex, onCore->mutex);
    // Must stop the case when there is no token, because `front()` is called on this vector
    // further down.
    ASSERT_EQ(onMain->tokens.size(), 1u);
    EXPECT_EQ(onCore->tokens, onMain->tokens);
    EXPECT_EQ(onMain->errors + onCore->errors, 0);
    EXPECT_EQ(store().loadString(KeychainValueKey::token), onMain->tokens.front());
}

TEST_F(VaultTokenRenewal, ACoreRefusalOfTheNewTokenChangesNothingElse) {
    // Scripts one failure of `updateToken`. The service discards that call's result and goes on to
    // `handOn`, so the subscriber still gets the token and both tokens are still stored.
    m_core->failNext("updateToken", {CXErrorInfo(-1, "no session")});
    const auto outcome = std::make_shared<Outcome>();
    subscribe(outcome);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return ended(outcome); }));
    ASSERT_EQ(outcome->tokens.size(), 1u);
    EXPECT_EQ(outcome->errors, 0);
    // The core double lists the token even though it refused it, which shows that the call was
    // made and not skipped.
    EXPECT_EQ(coreTokens(), std::vector<std::string>{outcome->tokens.front().toStdString()});
    EXPECT_EQ(store().loadString(KeychainValueKey::token), outcome->tokens.front());
    EXPECT_NE(store().loadString(KeychainValueKey::renewToken), m_account.renewToken);
}

TEST_F(VaultTokenRenewal, ARefusalWithCode2018SignsOutOnceAndRenewsNoMore) {
    revokeAccessToken();
    // Replacing the stored value is enough, because the renewal reads the renew token from the
    // store when its request starts. `m_account` still holds the original one.
    store().saveString(KeychainValueKey::renewToken, QStringLiteral("unknown-renew-token"));
    std::optional<RequestResult> result;
    m_service->executeRequest(std::make_shared<ApiRequestBuilderCurrentUser>(), nullptr,
                              [&](RequestResult r) { result = std::move(r); });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(std::holds_alternative<CommonError>(*result));
    EXPECT_EQ(m_counting->renewals(), 1);
    EXPECT_EQ(m_listener.calls(), 1);
    EXPECT_EQ(m_log.count("Renew token not found. Logging out."), 1u);
    // An error answer returns before `handOn` and before the core is called, so the old access
    // token stays stored and the core hears of none.
    EXPECT_EQ(store().loadString(KeychainValueKey::token), m_account.token);
    EXPECT_TRUE(coreTokens().empty());
}

TEST_F(VaultTokenRenewal, ANetworkFailureClearsTheRenewalAndTheNextOneStartsAfresh) {
    const auto first = std::make_shared<Outcome>();
    {
        // Every attempt, for the transport may try a dropped connection once more.
        const apitest::ScopedFault fault({{"path", kRenewTokenPath},
                                          {"stall_seconds", 0},
                                          {"user_id", std::to_string(m_account.userId)}});
        subscribe(first);
        // The wait belongs inside the block: the fault has to be in force until the renewal has
        // failed, and gone before the request below renews again.
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return ended(first); }));
    }
    EXPECT_EQ(first->errors, 1);
    EXPECT_EQ(store().loadString(KeychainValueKey::token), m_account.token);

    revokeAccessToken();
    std::optional<RequestResult> result;
    // Works only if the failed renewal was forgotten. Had it stayed the current one, this request
    // would have been handed its kept failure at once instead of a new token.
    m_service->executeRequest(std::make_shared<ApiRequestBuilderCurrentUser>(), nullptr,
                              [&](RequestResult r) { result = std::move(r); });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<QByteArray>(*result));
    // One for the failed renewal and one for this request's: 1 + 1 = 2.
    EXPECT_EQ(m_counting->renewals(), 2);
    EXPECT_EQ(m_listener.calls(), 0);
}

TEST_F(VaultTokenRenewal, AnAnswerWithoutCreatedAtChangesNeitherToken) {
    // Holds every key that `Token::read` requires except `created_at`. Decoding therefore throws
    // before the core or the store is touched, and the exception reaches the subscriber as its one
    // error.
    const nlohmann::json answer{{"user_id", m_account.userId},
                                {"token", "new-token"},
                                {"renew_token", "new-renew-token"},
                                {"expires_at", "2030-01-01T00:00:00+0000"},
                                {"renew_expires_at", "2030-01-01T00:00:00+0000"},
                                {"updated_at", "2026-01-01T00:00:00+0000"}};
    addFault({{"path", kRenewTokenPath}, {"status", 200}, {"body", answer.dump()}});
    const auto outcome = std::make_shared<Outcome>();
    subscribe(outcome);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return ended(outcome); }));
    EXPECT_EQ(outcome->errors, 1);
    EXPECT_TRUE(outcome->tokens.empty());
    EXPECT_EQ(store().loadString(KeychainValueKey::token), m_account.token);
    EXPECT_EQ(store().loadString(KeychainValueKey::renewToken), m_account.renewToken);
    EXPECT_TRUE(coreTokens().empty());
}

}  // namespace accounttest

namespace accounttest {

TEST_F(VaultTokenRenewal, WithoutAStoredRenewTokenTheRequestGoesOutEmpty) {
    // With nothing stored, the renewal is still sent rather than given up locally; the loop below
    // looks for it in the request log.
    store().remove(KeychainValueKey::renewToken);
    const auto before = apitest::lastLoggedId();
    const auto outcome = std::make_shared<Outcome>();
    subscribe(outcome);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return ended(outcome); }));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(outcome->errors, 1);
    EXPECT_EQ(m_counting->renewals(), 1);
    // Refused with 1000: the session ends.
    EXPECT_EQ(m_listener.calls(), 1);
    bool sentEmpty = false;
    // The log may hold calls of other users, so the user id is compared first, and the body is
    // parsed only when it is a string. One matching call is enough, hence the `|=`.
    for (const auto& call : apitest::loggedRequests(QString::fromLatin1(kRenewTokenPath), before)) {
        if (call["user_id"] == std::to_string(m_account.userId) && call["body"].is_string()) {
            sentEmpty |=
                nlohmann::json::parse(call["body"].get<std::string>())["renew_token"] == "";
        }
    }
    EXPECT_TRUE(sentEmpty);
    EXPECT_EQ(store().loadString(KeychainValueKey::token), m_account.token);
}

}  // namespace accounttest
