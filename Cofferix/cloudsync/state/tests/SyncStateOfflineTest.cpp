/*
 * Takes the default route away and brings it back to see how the handler shows offline and what it
 * shows afterwards. Each change is awaited twice: setRoute waits until the monitor knows it, then
 * route runs the main queue until the handler has called back. When the route returns, a run under
 * way shows as syncing, and otherwise the state from before the loss is restored or the state is
 * resolved anew.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "StateHarness.h"
#include "dispatch/testing/MainLoop.h"
#include "reachability/testing/PrivateNetwork.h"

namespace statetest {
namespace {

using namespace cofferix;
using reachability::testing::ip;
using Case = SyncState::Case;

std::shared_ptr<reachability::ReachabilityMonitor> processMonitor() {
    std::error_code error;
    return reachability::ReachabilityMonitor::shared(error);
}

// Changes the default route and waits until the process's monitor has taken the change in.
void setRoute(bool up) {
    const auto monitor = processMonitor();
    ASSERT_TRUE(monitor);
    // Runs at every change, so starting a monitor that is already started must succeed too.
    ASSERT_FALSE(monitor->startNotifier());
    std::mutex mutex;
    std::condition_variable changed;
    auto wake = [&] {
        // The waiter holds this mutex from its check until it sleeps, so the notice cannot fall in
        // between and be lost.
        std::lock_guard lock(mutex);
        changed.notify_all();
    };
    // Subscribed before the route changes, so that the change cannot pass unheard.
    auto subscription = monitor->subscribe(wake, wake);
    // A test may leave the route down, and the next set-up brings it back here. If it is already
    // as wanted, no command runs, since adding an existing route fails.
    if (monitor->isReachable() != up) {
        ASSERT_TRUE(ip(up ? "route add default dev lo" : "route del default dev lo"));
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return monitor->isReachable() == up; }));
}

// One cloud locker's handler over the process's monitor, the route up at the start.
class SyncStateOffline : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PRIVATE_NETWORK();
        ASSERT_TRUE(ip("link set lo up"));
        setRoute(true);
        // Runs what the change of route has queued while there is no handler yet, so that told
        // starts with the test's own changes.
        dispatch::testing::drainMainQueue();
        handler = h.makeHandler(kLocker, true);
        handler->onSyncStateChanged = [this] { ++told; };
    }

    void report(SyncStateEvent event) {
        handler->updateSyncState(event, LockerType::cloud, ConfigVersion::v3);
    }

    // Changes the route and runs the main queue until the handler has heard of it.
    void route(bool up) {
        // The test's own events have raised the count too, so the wait is for a rise over its
        // present value.
        const int before = told;
        setRoute(up);
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return told > before; }));
    }

    StateHarness h;
    std::unique_ptr<LockerSyncStateHandler> handler;
    int told = 0;
};

TEST_F(SyncStateOffline, ALossShowsOfflineAndClearsTheProgress) {
    report(SyncStateEvent::syncStarted);
    handler->setLastKnownProgress(50);
    route(false);
    EXPECT_EQ(handler->state(), Case::offline);
    EXPECT_FALSE(handler->lastKnownProgress());
    EXPECT_EQ(handler->syncStateBeforeInternetDisappearance(), Case::syncing);
    // The run goes on behind the shown state.
    EXPECT_TRUE(handler->isSyncing());
    route(true);
    EXPECT_EQ(handler->state(), Case::syncing);
}

TEST_F(SyncStateOffline, AStartWhileDownShowsOfflineAndStillSyncs) {
    route(false);
    report(SyncStateEvent::syncStarted);
    EXPECT_EQ(handler->state(), Case::offline);
    EXPECT_TRUE(handler->isSyncing());
    route(true);
    // The state before the loss was synced, so syncing comes from the run under way and not from
    // the kept state.
    EXPECT_EQ(handler->state(), Case::syncing);
}

TEST_F(SyncStateOffline, ARunEndedWhileDownIsResolvedWhenTheRouteComesBack) {
    const CXCoreSyncFileResult failing =
        fileResult("bad", executionError(CXCoreErrorType::cxSyncUnsupportedFileType));
    report(SyncStateEvent::syncStarted);
    route(false);
    h.makeStore()->update({false, {}, {failing}}, kLocker);
    report(SyncStateEvent::syncFinished);
    EXPECT_EQ(handler->state(), Case::offline);
    EXPECT_FALSE(handler->isSyncing());
    route(true);
    // The state kept at the loss was syncing, which no longer holds; the result stored meanwhile
    // decides.
    EXPECT_EQ(handler->state(), SyncState::failed({failing}));
}

TEST_F(SyncStateOffline, TwoLossesThenTheRouteBackIsNotOffline) {
    route(false);
    // The loss told once more, as a second report would.
    handler->reachabilityHandler().onConnectionOff();
    // The second loss has overwritten the kept state with offline, so restoring it would leave the
    // handler offline for good.
    EXPECT_EQ(handler->syncStateBeforeInternetDisappearance(), Case::offline);
    route(true);
    EXPECT_EQ(handler->state(), Case::synced);
}

TEST_F(SyncStateOffline, AStateOtherThanSyncingIsRestored) {
    report(SyncStateEvent::pending);
    route(false);
    route(true);
    // Nothing stored stands for pending; resolving anew would give synced, so this is the kept
    // state.
    EXPECT_EQ(handler->state(), Case::pending);
}

TEST_F(SyncStateOffline, EveryEventWhileDownIsOffline) {
    route(false);
    for (const SyncStateEvent event : {SyncStateEvent::initial, SyncStateEvent::syncStarted,
                                       SyncStateEvent::pending, SyncStateEvent::syncFinished}) {
        // Set again each time because the event before cleared it. Even a start clears it here,
        // though it keeps the progress while the route is up.
        handler->setLastKnownProgress(10);
        report(event);
        EXPECT_EQ(handler->state(), Case::offline);
        EXPECT_FALSE(handler->lastKnownProgress());
    }
}

TEST_F(SyncStateOffline, ALocalLockersHandlerShowsOfflineToo) {
    handler->updateSyncState(SyncStateEvent::syncStarted, LockerType::local, ConfigVersion::v3);
    route(false);
    EXPECT_EQ(handler->state(), Case::offline);
    route(true);
    // The start of a local locker was ignored, so there is no run to return to.
    EXPECT_EQ(handler->state(), Case::synced);
}

}  // namespace
}  // namespace statetest
