/*
 * Checks when a Retrier runs its action, how it counts attempts and what happens when it is
 * released. Time is split: delays follow a fake clock that a test advances by hand, while the
 * action runs on a real global worker. Runs bridges the two, so a test advances the clock first
 * and then waits for the count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "TestLogger.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/FakeClock.h"
#include "net/Retrier.h"
#include "net/RetryPolicy.h"

using cofferix::net::Retrier;
using cofferix::net::RetryPolicy;
using namespace std::chrono_literals;

namespace {

// Counts the runs of the action, which happen on a global worker.
class Runs {
public:
    // The task points back to this object, so Runs must outlive each worker that may still call
    // it.
    dispatch::Task action() {
        return [this] {
            std::lock_guard lock(m_mutex);
            ++m_count;
            m_changed.notify_all();
        };
    }
    // Waits in real time, as the fake clock does not drive the worker. More runs than asked for
    // also pass, so exact numbers need count().
    bool waitFor(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_count >= count; });
    }
    int count() {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// Attempt n waits n * 10 s, so each run's delay names its attempt.
const RetryPolicy stepPolicy({{{1, 1}, {10, 10}}, {{2, 2}, {20, 20}}});

class RetrierTest : public testing::Test {
protected:
    Retrier::Scheduling scheduling() {
        return {m_timing, dispatch::globalQueue(dispatch::QoS::Default)};
    }

    // Outlives the queues: a global worker may still be leaving the action.
    Runs m_runs;
    dispatch::testing::FakeClock m_clock;
    dispatch::SerialQueue m_timing{"retrier-test", m_clock};
    nettest::TestLogger m_log;
};

TEST_F(RetrierTest, TwoRetriesScheduleTwoRunsAtTheDelaysOfAttemptsOneAndTwo) {
    auto retrier = Retrier::make(stepPolicy, m_runs.action(), scheduling(), m_log.logger());
    retrier->retry();
    retrier->retry();
    EXPECT_EQ(retrier->attempt(), 2);

    m_clock.advance(9s);
    EXPECT_EQ(m_runs.count(), 0);
    m_clock.advance(1s);
    ASSERT_TRUE(m_runs.waitFor(1));
    // Both delays count from the retry calls, not from the previous run: the clock goes from 10 s
    // to 19 s with one run, and the second comes at 20 s.
    m_clock.advance(9s);
    EXPECT_EQ(m_runs.count(), 1);
    m_clock.advance(1s);
    ASSERT_TRUE(m_runs.waitFor(2));
}

TEST_F(RetrierTest, AttemptSetToZeroStartsAgainAtAttemptOne) {
    auto retrier = Retrier::make(stepPolicy, m_runs.action(), scheduling(), m_log.logger());
    retrier->retry();
    retrier->setAttempt(0);
    retrier->retry();
    EXPECT_EQ(retrier->attempt(), 1);
    m_clock.advance(10s);
    // Resetting the attempt does not cancel the pending run. Both retries were attempt 1, so both
    // are due at 10 s; a second attempt would have waited 20 s.
    ASSERT_TRUE(m_runs.waitFor(2));
}

TEST_F(RetrierTest, APolicyWithoutTheEntryLogsAndSchedulesNothing) {
    auto retrier = Retrier::make(stepPolicy, m_runs.action(), scheduling(), m_log.logger());
    // The next retry is attempt 3, past the last entry of stepPolicy. It is counted although
    // nothing gets scheduled.
    retrier->setAttempt(2);
    retrier->retry();
    EXPECT_EQ(retrier->attempt(), 3);
    m_clock.advance(1000s);
    EXPECT_EQ(m_runs.count(), 0);
    EXPECT_EQ(m_log.count("Failed to retry: No attempt range matches the attempt"), 1U);
}

TEST_F(RetrierTest, AReleasedRetrierStillRunsItsPendingActionOnce) {
    auto retrier = Retrier::make(stepPolicy, m_runs.action(), scheduling(), m_log.logger());
    std::weak_ptr<Retrier> watch = retrier;
    retrier->retry();
    retrier.reset();
    // The pending run keeps the retrier alive after its last outside owner has gone.
    EXPECT_FALSE(watch.expired());
    m_clock.advance(10s);
    ASSERT_TRUE(m_runs.waitFor(1));
    m_clock.advance(100s);
    EXPECT_EQ(m_runs.count(), 1);
}

TEST_F(RetrierTest, ConcurrentRetriesCountEveryAttempt) {
    // One range covers all 4 * 25 = 100 attempts with a fixed wait of 1 s, so a single advance
    // makes every run due.
    const RetryPolicy policy(std::vector<cofferix::net::AttemptTimeout>{{{1, 1000}, {1, 1}}});
    auto retrier = Retrier::make(policy, m_runs.action(), scheduling(), m_log.logger());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                retrier->retry();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(retrier->attempt(), 100);
    m_clock.advance(1s);
    ASSERT_TRUE(m_runs.waitFor(100));
}

}  // namespace
