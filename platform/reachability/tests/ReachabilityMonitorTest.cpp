/*
 * Runs the monitor against real kernel routing, inside a network namespace where the `ip` command
 * can change the loopback's default routes. Callbacks arrive on the monitor's reader, so Reports
 * counts them under a lock and lets the test thread wait for them. The fixture's cases are skipped
 * if the namespace could not be entered; the last test uses substitute sockets and needs none.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "reachability/ReachabilityMonitor.h"
#include "reachability/testing/PrivateNetwork.h"
#include "reachability/testing/RefusingRouteSocket.h"

using reachability::ReachabilityMonitor;
using reachability::testing::ip;

namespace {

// Counts the reports of a subscription, which arrive on the monitor's reader.
class Reports {
public:
    // The callbacks keep a pointer to this object, so it must outlive the subscription. The cases
    // declare it first, which destroys it last.
    ReachabilityMonitor::Subscription subscribe(ReachabilityMonitor& monitor) {
        return monitor.subscribe([this] { add(m_on); }, [this] { add(m_off); });
    }
    // Waits for at least these counts; a case that must rule out extra reports compares counts()
    // afterwards.
    bool waitFor(int on, int off) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return m_on >= on && m_off >= off; });
    }
    std::pair<int, int> counts() {
        std::lock_guard lock(m_mutex);
        return {m_on, m_off};
    }

private:
    void add(int& count) {
        std::lock_guard lock(m_mutex);
        ++count;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_on = 0;
    int m_off = 0;
};

class ReachabilityMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come first: the skip returns from SetUp, so the commands below never touch the
        // routes of the host.
        SKIP_WITHOUT_PRIVATE_NETWORK();
        // The loopback of a new namespace starts down. The two deletions clear what an earlier
        // case may have left, and fail harmlessly when there is no such route.
        ASSERT_TRUE(ip("link set lo up"));
        (void)ip("route del default");
        (void)ip("-6 route del default");
    }

    std::shared_ptr<ReachabilityMonitor> startedMonitor() {
        std::error_code error;
        auto monitor = ReachabilityMonitor::make(reachability::openNetlinkRouteSocket, error);
        EXPECT_TRUE(monitor) << error.message();
        if (monitor) {
            EXPECT_FALSE(monitor->startNotifier());
        }
        return monitor;
    }
};

struct RouteCommands {
    const char* name;
    const char* add;
    const char* remove;
};

// GoogleTest calls this to show a parameter in its output.
void PrintTo(const RouteCommands& row, std::ostream* out) {
    *out << row.name;
}

// Combines the fixture with a parameter, so SetUp resets the routes before each address family.
class DefaultRoutes : public ReachabilityMonitorTest,
                      public testing::WithParamInterface<RouteCommands> {};

TEST_P(DefaultRoutes, AddingAndRemovingTheRouteReportsEachChangeOnce) {
    auto monitor = startedMonitor();
    ASSERT_TRUE(monitor);
    Reports reports;
    auto subscription = reports.subscribe(*monitor);
    EXPECT_FALSE(monitor->isReachable());

    ASSERT_TRUE(ip(GetParam().add));
    ASSERT_TRUE(reports.waitFor(1, 0));
    EXPECT_TRUE(monitor->isReachable());
    ASSERT_TRUE(ip(GetParam().remove));
    ASSERT_TRUE(reports.waitFor(1, 1));
    EXPECT_FALSE(monitor->isReachable());
    // An unrelated change reports nothing; the report of the next real change shows that.
    ASSERT_TRUE(ip("address add 10.9.9.9/32 dev lo"));
    ASSERT_TRUE(ip(GetParam().add));
    ASSERT_TRUE(reports.waitFor(2, 1));
    // The wait accepts surplus reports, so the exact comparison is what shows that the address
    // change was silent.
    EXPECT_EQ(reports.counts(), std::make_pair(2, 1));
    (void)ip("address del 10.9.9.9/32 dev lo");
}

INSTANTIATE_TEST_SUITE_P(Families, DefaultRoutes,
                         testing::Values(RouteCommands{"IPv4", "route add default dev lo",
                                                       "route del default dev lo"},
                                         RouteCommands{"IPv6", "-6 route add default dev lo",
                                                       "-6 route del default dev lo"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReachabilityMonitorTest, ARouteAtTheStartIsTheFirstStateWithoutAReport) {
    // The route exists before the monitor starts, so it belongs to the initial state and the "on"
    // count must stay 0.
    ASSERT_TRUE(ip("route add default dev lo"));
    auto monitor = startedMonitor();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->isReachable());
    Reports reports;
    auto subscription = reports.subscribe(*monitor);
    // No route command is run here: taking the link down is enough to end reachability.
    ASSERT_TRUE(ip("link set lo down"));
    ASSERT_TRUE(reports.waitFor(0, 1));
    EXPECT_FALSE(monitor->isReachable());
    EXPECT_EQ(reports.counts(), std::make_pair(0, 1));
}

TEST_F(ReachabilityMonitorTest, TwoSubscribersHearOneChangeFromTheOneSharedMonitor) {
    std::error_code error;
    auto monitor = ReachabilityMonitor::shared(error);
    ASSERT_TRUE(monitor) << error.message();
    // Both calls must yield the same object, not merely an equal state.
    EXPECT_EQ(ReachabilityMonitor::shared(error), monitor);
    ASSERT_FALSE(monitor->startNotifier());
    // Starting a monitor that already runs is no error.
    EXPECT_FALSE(monitor->startNotifier());
    Reports first;
    Reports second;
    auto one = first.subscribe(*monitor);
    auto two = second.subscribe(*monitor);
    ASSERT_TRUE(ip("route add default dev lo"));
    ASSERT_TRUE(first.waitFor(1, 0));
    ASSERT_TRUE(second.waitFor(1, 0));
    ASSERT_TRUE(ip("route del default dev lo"));
    ASSERT_TRUE(first.waitFor(1, 1));
    ASSERT_TRUE(second.waitFor(1, 1));
}

// Releases one subscription while another thread keeps changing routes, and uses a second
// subscription to prove that reports go on afterwards.
TEST_F(ReachabilityMonitorTest, ConcurrentReleaseWhileRoutesFlapCallsNothingAfterwards) {
    auto monitor = startedMonitor();
    ASSERT_TRUE(monitor);
    std::atomic<bool> released{false};
    std::atomic<int> calls{0};
    std::atomic<int> late{0};
    auto callback = [&] {
        ++calls;
        // The flag is set only after release() has returned, so a call that sees it started, or
        // was still running, too late.
        if (released.load()) {
            ++late;
        }
    };
    auto subscription = monitor->subscribe(callback, callback);
    std::atomic<bool> flapping{true};
    std::thread flapper([&] {
        while (flapping.load()) {
            (void)ip("route add default dev lo");
            (void)ip("route del default dev lo");
        }
    });
    Reports reports;
    auto watcher = reports.subscribe(*monitor);
    // Two reports each way make sure that changes are being delivered before the release.
    ASSERT_TRUE(reports.waitFor(2, 2));
    subscription.release();
    released.store(true);
    // The on and off reports alternate from an unreachable start, so off equals this count or is
    // one less. With 5 here, waiting for 7 and 7 demands at least two more of each after the
    // release.
    const int before = reports.counts().first;
    ASSERT_TRUE(reports.waitFor(before + 2, before + 2));
    flapping.store(false);
    // The thread uses local variables by reference, so it must end before they go.
    flapper.join();
    EXPECT_GT(calls.load(), 0);
    EXPECT_EQ(late.load(), 0);
}

TEST_F(ReachabilityMonitorTest, AReleaseFromInsideItsOwnCallbackReturns) {
    auto monitor = startedMonitor();
    ASSERT_TRUE(monitor);
    Reports reports;
    // Declared apart from the subscribe call because the callback refers to it. The route is added
    // only after the assignment, so the callback finds the handle filled.
    ReachabilityMonitor::Subscription subscription;
    // The release runs on the thread that is delivering the report; if it waited for the running
    // callback to finish, it would wait for itself.
    subscription = monitor->subscribe([&] { subscription.release(); }, nullptr);
    auto watcher = reports.subscribe(*monitor);
    ASSERT_TRUE(ip("route add default dev lo"));
    ASSERT_TRUE(reports.waitFor(1, 0));
}

// The socket seam: creating and starting fail separately.

TEST(ReachabilityMonitorSeam, CreatingAndStartingFailSeparately) {
    std::error_code error;
    // A factory that yields no socket makes creation itself fail, and its error reaches the
    // caller.
    EXPECT_FALSE(ReachabilityMonitor::make(
        [](std::error_code& failure) {
            failure = std::make_error_code(std::errc::address_family_not_supported);
            return std::unique_ptr<reachability::RouteSocket>();
        },
        error));
    EXPECT_EQ(error, std::errc::address_family_not_supported);

    auto monitor = ReachabilityMonitor::make(
        [](std::error_code&) {
            // This socket can be created but refuses to subscribe, so make() succeeds and the
            // error appears only at the start.
            return std::make_unique<reachability::testing::RefusingRouteSocket>();
        },
        error);
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->startNotifier(), std::errc::permission_denied);
    // A failed start does not count as started: the second attempt reports the error again.
    EXPECT_EQ(monitor->startNotifier(), std::errc::permission_denied);
    EXPECT_FALSE(monitor->isReachable());
}

}  // namespace
