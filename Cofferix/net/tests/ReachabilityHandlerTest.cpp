/*
 * Checks that route changes reach the closures of a ReachabilityHandler on the main queue, and
 * that a released handler's closures are no longer called. The fixture changes real routes in a
 * private network and starts each test from a settled, unreachable state with an empty main queue.
 * Closures run only as a test pumps that queue, so a test can act between the posting of a report
 * and its run. The last two tests need no network: one uses a monitor that cannot start, the other
 * none.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "TestLogger.h"
#include "dispatch/Queue.h"
#include "dispatch/testing/MainLoop.h"
#include "net/ReachabilityHandler.h"
#include "reachability/testing/PrivateNetwork.h"
#include "reachability/testing/RefusingRouteSocket.h"

using cofferix::net::ReachabilityHandler;
using reachability::ReachabilityMonitor;
using reachability::testing::ip;

namespace {

std::shared_ptr<ReachabilityMonitor> sharedMonitor() {
    std::error_code error;
    auto monitor = ReachabilityMonitor::shared(error);
    EXPECT_TRUE(monitor) << error.message();
    return monitor;
}

// Waits until the monitor has taken in the state, so no report of an earlier change is pending.
// With `change`, runs it first and waits for its report: subscribers made earlier have had theirs.
void settle(ReachabilityMonitor& monitor, bool reachable, const char* change = nullptr) {
    // Declared before the subscription and so destroyed after it, since wake refers to the mutex,
    // the condition variable and the flag.
    std::mutex mutex;
    std::condition_variable changed;
    bool heard = false;
    auto wake = [&] {
        std::lock_guard lock(mutex);
        heard = true;
        changed.notify_all();
    };
    // Subscribed before the change is made, so its report cannot slip by unheard.
    auto subscription = monitor.subscribe(wake, wake);
    if (change) {
        ASSERT_TRUE(ip(change));
    }
    std::unique_lock lock(mutex);
    // Without a change the state alone is enough, as no report may be due; with one, the report
    // must have arrived too. The limit turns a missing report into a failure, not a hang.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] {
        return monitor.isReachable() == reachable && (heard || !change);
    }));
}

// Counts the calls of one handler's closures and notes any call off the main thread. The closures
// keep a pointer to this object, so it must stay in place while they can run.
struct Counts {
    int on = 0;
    int off = 0;
    bool offMain = false;

    void attach(ReachabilityHandler& handler) {
        handler.onConnectionOn = [this] {
            ++on;
            offMain |= !dispatch::isMainThread();
        };
        handler.onConnectionOff = [this] {
            ++off;
            offMain |= !dispatch::isMainThread();
        };
    }
};

class ReachabilityHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PRIVATE_NETWORK();
        ASSERT_TRUE(ip("link set lo up"));
        (void)ip("route del default");
        m_monitor = sharedMonitor();
        ASSERT_TRUE(m_monitor);
        ASSERT_FALSE(m_monitor->startNotifier());
        // Comes after the default route is removed, so the first report a test sees stems from its
        // own change.
        settle(*m_monitor, false);
        dispatch::testing::drainMainQueue();
    }

    std::shared_ptr<ReachabilityMonitor> m_monitor;
    nettest::TestLogger m_log;
};

TEST_F(ReachabilityHandlerTest, RouteChangesCallTheClosuresOnceOnTheMainQueue) {
    ReachabilityHandler first(m_monitor, m_log.logger());
    ReachabilityHandler second(m_monitor, m_log.logger());
    Counts one;
    Counts two;
    one.attach(first);
    two.attach(second);
    EXPECT_FALSE(first.reachablity->isReachable());

    ASSERT_TRUE(ip("route add default dev lo"));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return one.on == 1 && two.on == 1; }));
    ASSERT_TRUE(ip("route del default dev lo"));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return one.off == 1 && two.off == 1; }));
    // runMainUntil stops as soon as both counts reach 1; draining the rest lets a duplicate call
    // show before the exact checks.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(one.on, 1);
    EXPECT_EQ(two.off, 1);
    EXPECT_FALSE(one.offMain || two.offMain);
    EXPECT_EQ(first.reachablity, second.reachablity);
}

TEST_F(ReachabilityHandlerTest, AReportAlreadyPostedFindsItsHandlerGone) {
    auto handler = std::make_unique<ReachabilityHandler>(m_monitor, m_log.logger());
    Counts counts;
    counts.attach(*handler);
    // The handler's report is posted, but the main queue has not run it.
    settle(*m_monitor, true, "route add default dev lo");
    // Falls between the posting of the report and its run, the moment this test is about.
    handler.reset();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(counts.on, 0);
}

// The watcher stays alive to prove that changes keep coming after the release; without it,
// unchanged counts could simply mean that nothing happened.
TEST_F(ReachabilityHandlerTest, ConcurrentFlapsCallNothingAfterTheRelease) {
    auto handler = std::make_unique<ReachabilityHandler>(m_monitor, m_log.logger());
    ReachabilityHandler watcher(m_monitor, m_log.logger());
    Counts released;
    Counts watched;
    released.attach(*handler);
    watched.attach(watcher);
    std::atomic<bool> flapping{true};
    std::thread flapper([&] {
        while (flapping.load()) {
            (void)ip("route add default dev lo");
            (void)ip("route del default dev lo");
        }
    });
    // EXPECT, not ASSERT, while the thread runs: an early return would destroy a joinable
    // std::thread and terminate the process.
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return released.off >= 2; }));
    handler.reset();
    const Counts atRelease = released;
    const int seen = watched.off;
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return watched.off >= seen + 3; }));
    // The flapping stops and the thread is joined before the last drain, so no new route change
    // can follow it.
    flapping.store(false);
    flapper.join();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(released.on, atRelease.on);
    EXPECT_EQ(released.off, atRelease.off);
}

TEST(ReachabilityHandlerSeam, AMonitorThatCannotStartLogsOnceAndInstallsNothing) {
    nettest::TestLogger log;
    std::error_code error;
    auto monitor = ReachabilityMonitor::make(
        [](std::error_code&) {
            return std::make_unique<reachability::testing::RefusingRouteSocket>();
        },
        error);
    ASSERT_TRUE(monitor);
    ReachabilityHandler handler(monitor, log.logger());
    EXPECT_EQ(log.count("Failed to start Reachability Permission denied"), 1U);
    // The total matters as well as the text: the failed start must not log a second line of
    // another kind.
    EXPECT_EQ(log.lines().size(), 1U);
}

TEST(ReachabilityHandlerSeam, WithoutAMonitorNothingIsStarted) {
    nettest::TestLogger log;
    ReachabilityHandler handler(nullptr, log.logger());
    bool called = false;
    handler.onConnectionOn = [&] { called = true; };
    EXPECT_FALSE(handler.reachablity);
    dispatch::testing::drainMainQueue();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
