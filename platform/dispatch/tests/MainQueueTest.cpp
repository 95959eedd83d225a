#include <gtest/gtest.h>

#include <QEventLoop>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dispatch/MainQueue.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"

namespace {

using namespace std::chrono_literals;
using dispatch::testing::drainMainQueue;
using dispatch::testing::runMainUntil;

// Posted from a static initializer, before main() makes the QCoreApplication.
bool g_earlyPostRanOnGuiThread = false;
const bool g_earlyPosted = [] {
    dispatch::main().post([] { g_earlyPostRanOnGuiThread = dispatch::isMainThread(); });
    return true;
}();

TEST(MainQueueTest, PostBeforeTheApplicationRunsOnTheFirstTurn) {
    ASSERT_TRUE(g_earlyPosted);
    drainMainQueue();
    EXPECT_TRUE(g_earlyPostRanOnGuiThread);
}

TEST(MainQueueTest, ConcurrentPostsFromEightThreadsRunOnTheGuiThreadInOrder) {
    constexpr int kThreads = 8;
    constexpr int kPosts = 300;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the GUI thread
    int offGuiThread = 0;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPosts; ++i) {
                    dispatch::main().post([&, t, i] {
                        offGuiThread += dispatch::isMainThread() ? 0 : 1;
                        seen[t].push_back(i);
                    });
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    ASSERT_TRUE(runMainUntil([&] {
        std::size_t total = 0;
        for (const auto& s : seen) {
            total += s.size();
        }
        return total == 2 * kThreads * kPosts;
    }));
    EXPECT_EQ(offGuiThread, 0);
    for (const auto& s : seen) {
        for (std::size_t i = 1; i < s.size(); ++i) {
            ASSERT_EQ(s[i], (s[i - 1] + 1) % kPosts);
        }
    }
}

TEST(MainQueueTest, PostOnTheGuiThreadNeverRunsInsideTheCall) {
    bool inside = false;
    bool ranInside = true;
    inside = true;
    dispatch::main().post([&] { ranInside = inside; });
    inside = false;
    drainMainQueue();
    EXPECT_FALSE(ranInside);
}

struct DelayedCase {
    std::string name;
    std::vector<std::pair<dispatch::Duration, std::string>> posts;
    dispatch::Duration advance;
    std::vector<std::string> ran;
};

class MainQueueDelayedTest : public testing::TestWithParam<DelayedCase> {};

TEST_P(MainQueueDelayedTest, RunsInDueOrderUnderTheFakeClock) {
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope(clock);
    std::vector<std::string> ran;
    for (const auto& [delay, name] : GetParam().posts) {
        dispatch::main().postAfter(delay, [&ran, name = name] { ran.push_back(name); });
    }
    EXPECT_TRUE(ran.empty()) << "ran inside postAfter";
    clock.advance(GetParam().advance);
    EXPECT_EQ(ran, GetParam().ran);
    clock.advance(24h);  // leaves nothing pending for the next case
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainQueueDelayedTest,
    testing::Values(DelayedCase{"DueOrder", {{3s, "c"}, {1s, "a"}, {2s, "b"}}, 3s, {"a", "b", "c"}},
                    DelayedCase{"EqualTimesInPostOrder",
                                {{1s, "x"}, {1s, "y"}, {500ms, "w"}, {1s, "z"}},
                                1s,
                                {"w", "x", "y", "z"}},
                    DelayedCase{"NotYetDue", {{2s, "late"}, {1s, "early"}}, 1999ms, {"early"}},
                    DelayedCase{
                        "ZeroDelayRunsLater", {{0s, "now"}, {0s, "next"}}, 0s, {"now", "next"}}),
    [](const auto& info) { return info.param.name; });

TEST(MainQueueTest, DelayOnMainWithZeroSecondsRunsLater) {
    bool ran = false;
    dispatch::delayOnMain(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(runMainUntil([&] { return ran; }));
}

TEST(MainQueueTest, DelayedPostRunsOnTheSteadyClock) {
    bool ran = false;
    dispatch::main().postAfter(1ms, [&] { ran = true; });
    ASSERT_TRUE(runMainUntil([&] { return ran; }));
}

// The loop as the application runs it: asleep in exec() with no timer of its own, so only the
// queue's own wake-up brings a post in. A missing one leaves the loop asleep; the guard then
// ends it (through Qt's own posted call) and the case fails instead of hanging.
class IdleLoop {
public:
    IdleLoop() {
        m_guard = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, 30s, [this] { return m_finished; })) {
                m_guarded = true;
                QMetaObject::invokeMethod(&m_loop, "quit", Qt::QueuedConnection);
            }
        });
    }
    ~IdleLoop() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_guard.join();
    }
    // Runs the loop until a task calls quit(); false when the guard had to end it.
    bool run() {
        m_loop.exec();
        return !m_guarded;
    }
    void quit() { m_loop.quit(); }

private:
    QEventLoop m_loop;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_guarded{false};
    std::thread m_guard;
};

struct WakeCase {
    std::string name;
    // Posts, somewhere and somehow, a task that quits the loop once the loop sleeps.
    std::function<void(dispatch::Task quit)> post;
};

class MainQueueWakeTest : public testing::TestWithParam<WakeCase> {};

TEST_P(MainQueueWakeTest, APostReachesTheLoopAsleepInExec) {
    drainMainQueue();
    IdleLoop loop;
    bool ranOnGuiThread = false;
    GetParam().post([&] {
        ranOnGuiThread = dispatch::isMainThread();
        loop.quit();
    });
    EXPECT_TRUE(loop.run()) << "the post did not wake the loop";
    EXPECT_TRUE(ranOnGuiThread);
}

// The ways a post reaches the sleeping loop. The other threads wait a little first, so that the
// loop is asleep by then.
void postFromAnotherThread(dispatch::Task quit) {
    std::thread([quit = std::move(quit)] {
        std::this_thread::sleep_for(50ms);
        dispatch::main().post(quit);
    }).detach();
}

// Each post made by the one before, on the GUI thread.
void postChainedOnTheGuiThread(dispatch::Task quit) {
    dispatch::main().post([quit = std::move(quit)] {
        dispatch::main().post([quit] { dispatch::main().post(quit); });
    });
}

void postDelayedFromAnotherThread(dispatch::Task quit) {
    std::thread([quit = std::move(quit)] {
        std::this_thread::sleep_for(50ms);
        dispatch::main().postAfter(20ms, quit);
    }).detach();
}

// Made while a task of the queue runs a loop of its own.
void postInsideANestedLoop(dispatch::Task quit) {
    dispatch::main().post([quit = std::move(quit)] {
        QEventLoop nested;
        std::thread([&nested, quit] {
            std::this_thread::sleep_for(50ms);
            dispatch::main().post([&nested] { nested.quit(); });
            dispatch::main().post(quit);
        }).detach();
        nested.exec();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainQueueWakeTest,
    testing::Values(WakeCase{"FromAnotherThread", postFromAnotherThread},
                    WakeCase{"ChainedOnTheGuiThread", postChainedOnTheGuiThread},
                    WakeCase{"DelayedFromAnotherThread", postDelayedFromAnotherThread},
                    WakeCase{"InsideANestedLoop", postInsideANestedLoop}),
    [](const auto& info) { return info.param.name; });

TEST(MainQueueDeathTest, SyncFromTheGuiThreadEndsTheProcess) {
    EXPECT_DEATH(dispatch::main().sync([] {}), "sync onto queue \"main\" from its own thread");
}

}  // namespace
