/*
 * Races VaultTokenService against itself: several threads subscribe to renewals while the case
 * decides when the scripted transport answers. Nothing is answered until `answerRenewal` is
 * called, so a renewal can be held open as long as a case needs. The core step and the delivery
 * then run while the main loop is pumped. Each subscriber writes to its own Outcome, read under
 * that outcome's mutex, and the transport's list of paths tells how many renewals were sent.
 */
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "TokenOutcome.h"
#include "account/token/VaultTokenService.h"
#include "api/APIErrorHandler.h"
#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "api/UserAPIStateListenerService.h"
#include "api/testing/RecordingDoubles.h"
#include "api/testing/ScriptedTransport.h"
#include "core/CXCoreClient.h"
#include "core/testing/FakeCore.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"

namespace accounttest {
namespace {

using namespace cofferix;

using Outcome = TokenOutcome;

// The token service over the real request service on a scripted transport, so that the whole
// renewal runs on threads the sanitizer follows, and a core client over a recording core; the
// tokens in the case's private keyring.
class VaultTokenThreads : public ::testing::Test {
protected:
    // Relies on the order in which the members are declared: the listener service and the log come
    // before the handler, the transport and the handler before the service, and the core client
    // before the token service. Moving a member could hand an unbuilt one to a constructor.
    VaultTokenThreads()
        : m_handler(std::make_shared<APIErrorHandler>(
              m_listenerService, m_log.logger(),
              std::make_shared<apitest::RecordingCrashReporter>())),
          m_service(APIService::create(m_transport, m_handler)),
          m_tokens(VaultTokenService::create(m_service, *m_handler, m_client, store())) {
        m_listenerService->delegates().add(&m_listener);
        // The old pair is stored before any thread exists, so a reader that finds no token has met
        // a real gap.
        store().saveString(KeychainValueKey::token, QStringLiteral("old-token"));
        store().saveString(KeychainValueKey::renewToken, QStringLiteral("old-renew-token"));
    }

    static KeychainStringStore& store() { return KeychainStringStore::shared(); }

    // Threads that, once `start` opens, each ask for their share of `outcomes` in turn.
    std::vector<std::thread> askers(std::size_t count,
                                    const std::vector<std::shared_ptr<Outcome>>& outcomes,
                                    std::latch& start) const {
        std::vector<std::thread> threads;
        // Thread t takes the slots from t * each on: 32 outcomes over 8 threads give 4 each, so
        // thread 2 takes 8 to 11. The size must be a multiple of `count`; 10 over 4 would leave
        // the last two unasked, and they would never end.
        const std::size_t each = outcomes.size() / count;
        for (std::size_t t = 0; t < count; ++t) {
            // Takes `outcomes` and `start` by reference, so both must outlive the threads.
            threads.emplace_back([this, &outcomes, &start, t, each] {
                // The latch must be built for exactly as many arrivals as there will be: `count`,
                // plus one if the caller arrives as well. With a larger number the threads would
                // wait for ever.
                start.arrive_and_wait();
                for (std::size_t i = 0; i < each; ++i) {
                    subscribe(*m_tokens, outcomes[t * each + i]);
                    std::this_thread::yield();
                }
            });
        }
        return threads;
    }

    static void join(std::vector<std::thread>& threads) {
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    // Answers the waiting renewal with the token `token` and the renew token `renew-<token>`.
    std::size_t answerRenewal(const std::string& token) const {
        // Carries all seven keys that `Token::read` requires; without one of them the renewal
        // would end in an error.
        const nlohmann::json body{{"user_id", 7},
                                  {"token", token},
                                  {"renew_token", "renew-" + token},
                                  {"expires_at", "2030-01-01T00:00:00+0000"},
                                  {"renew_expires_at", "2030-01-01T00:00:00+0000"},
                                  {"created_at", "2026-01-01T00:00:00+0000"},
                                  {"updated_at", "2026-01-01T00:00:00+0000"}};
        return m_transport->answer(kRenewTokenPath, 200, QByteArray::fromStdString(body.dump()));
    }

    std::size_t renewals() const {
        // Counts over the whole case, answered renewals included, so a second renewal makes it 2.
        const auto paths = m_transport->paths();
        return static_cast<std::size_t>(std::count(paths.begin(), paths.end(), kRenewTokenPath));
    }

    static std::vector<std::shared_ptr<Outcome>> outcomes(int count) {
        std::vector<std::shared_ptr<Outcome>> made;
        for (int i = 0; i < count; ++i) {
            // Each asker gets an object of its own; filling the vector with copies of one pointer
            // would mix their tokens.
            made.push_back(std::make_shared<Outcome>());
        }
        return made;
    }

    static bool allEnded(const std::vector<std::shared_ptr<Outcome>>& outcomes) {
        return std::all_of(outcomes.begin(), outcomes.end(),
                           [](const auto& outcome) { return outcome->ended(); });
    }

    apitest::LogCapture m_log;
    std::shared_ptr<UserAPIStateListenerService> m_listenerService =
        std::make_shared<UserAPIStateListenerService>();
    apitest::RecordingListener m_listener;
    std::shared_ptr<APIErrorHandler> m_handler;
    std::shared_ptr<apitest::ScriptedTransport> m_transport =
        std::make_shared<apitest::ScriptedTransport>();
    std::shared_ptr<APIService> m_service;
    std::shared_ptr<coretest::FakeCore> m_core = std::make_shared<coretest::FakeCore>();
    std::shared_ptr<CXCoreClient> m_client = std::make_shared<CXCoreClient>(m_core);
    std::shared_ptr<VaultTokenService> m_tokens;
};

}  // namespace

TEST_F(VaultTokenThreads, ManyThreadsAskingDuringARenewalShareItAndAllGetItsToken) {
    constexpr int kThreads = 8;
    constexpr int kAsks = 4;
    const auto asked = outcomes(kThreads * kAsks);
    // They race for who starts the renewal; its answer waits until every one has asked.
    std::latch start(kThreads);
    auto threads = askers(kThreads, asked, start);
    // Joining here means all 32 subscriptions are in place before the answer, so a count of 1
    // proves that they share one renewal.
    join(threads);
    EXPECT_EQ(renewals(), 1u);

    // Readers of the token while the renewal stores it see the old or the new one, never none.
    std::atomic<bool> stop = false;
    std::mutex seenMutex;
    std::set<QString> seen;
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                // "none" stands for a missing token. It is not in `oldAndNew`, so a single such
                // reading fails the last check.
                const QString token = m_tokens->currentToken().value_or(QStringLiteral("none"));
                std::lock_guard lock(seenMutex);
                seen.insert(token);
            }
        });
    }
    ASSERT_EQ(answerRenewal("new-token"), 1u);
    // The result is kept and asserted only after the readers are joined: a failed assertion
    // returns at once, and destroying a std::thread that is still joinable ends the process.
    const bool ended = dispatch::testing::runMainUntil([&] { return allEnded(asked); });
    stop = true;
    join(readers);
    ASSERT_TRUE(ended);

    for (const auto& outcome : asked) {
        std::lock_guard lock(outcome->mutex);
        EXPECT_EQ(outcome->tokens, std::vector<QString>{QStringLiteral("new-token")});
        EXPECT_EQ(outcome->errors, 0);
    }
    EXPECT_EQ(renewals(), 1u);
    EXPECT_EQ(store().loadString(KeychainValueKey::token), QStringLiteral("new-token"));
    EXPECT_EQ(store().loadString(KeychainValueKey::renewToken), QStringLiteral("renew-new-token"));
    EXPECT_EQ(coreTokens(*m_core), std::vector<std::string>{"new-token"});
    EXPECT_EQ(m_listener.calls(), 0);
    const std::set<QString> oldAndNew{QStringLiteral("old-token"), QStringLiteral("new-token")};
    // A subset test on two sorted sets: seeing only the new token passes, as the readers may start
    // late, while any third value fails.
    EXPECT_TRUE(std::includes(oldAndNew.begin(), oldAndNew.end(), seen.begin(), seen.end()));
}

TEST_F(VaultTokenThreads, AsksWhileARenewalEndsGetItsTokenOrTheNextOnes) {
    constexpr int kThreads = 4;
    constexpr int kAsks = 50;
    const auto first = outcomes(1);
    subscribe(*m_tokens, first.front());
    // Makes sure the first renewal is already waiting at the transport before the other threads
    // are let loose.
    ASSERT_EQ(renewals(), 1u);
    // Asks from other threads go on while the answer is delivered: each joins the renewal, or,
    // once it has ended, starts the next; none joins an ended one and waits for ever.
    const auto asked = outcomes(kThreads * kAsks);
    // Four askers and the main thread make 5 arrivals, so the answer below goes out just as the
    // asking starts.
    std::latch start(kThreads + 1);
    auto threads = askers(kThreads, asked, start);
    start.arrive_and_wait();
    ASSERT_EQ(answerRenewal("first-token"), 1u);
    const bool firstEnded = dispatch::testing::runMainUntil([&] { return allEnded(first); });
    join(threads);
    ASSERT_TRUE(firstEnded);
    // Those that came too late share one more renewal.
    const std::size_t next = answerRenewal("next-token");
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return allEnded(asked); }));

    EXPECT_LE(next, 1u);
    // With `next` 0 the total is 1, with `next` 1 it is 2; anything more would mean that late
    // askers did not share.
    EXPECT_EQ(renewals(), 1 + next);
    std::set<QString> delivered;
    for (const auto& outcome : asked) {
        std::lock_guard lock(outcome->mutex);
        ASSERT_EQ(outcome->tokens.size(), 1u);
        EXPECT_EQ(outcome->errors, 0);
        delivered.insert(outcome->tokens.front());
    }
    const std::set<QString> expected =
        next ? std::set<QString>{QStringLiteral("first-token"), QStringLiteral("next-token")}
             : std::set<QString>{QStringLiteral("first-token")};
    // Only a subset is required: when every ask comes late, just "next-token" is delivered.
    EXPECT_TRUE(
        std::includes(expected.begin(), expected.end(), delivered.begin(), delivered.end()));
    EXPECT_EQ(store().loadString(KeychainValueKey::token),
              next ? QStringLiteral("next-token") : QStringLiteral("first-token"));
}

}  // namespace accounttest
