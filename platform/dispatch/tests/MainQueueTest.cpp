#include <gtest/gtest.h>

#include <atomic>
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

TEST(MainQueueDeathTest, SyncFromTheGuiThreadEndsTheProcess) {
    EXPECT_DEATH(dispatch::main().sync([] {}), "sync onto queue \"main\" from its own thread");
}

}  // namespace
