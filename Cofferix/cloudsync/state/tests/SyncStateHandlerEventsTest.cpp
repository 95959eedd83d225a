/*
 * Checks how a handler without a network monitor answers the events of its locker: which state it
 * shows, what happens to the last known progress and whether a run counts as under way. The
 * fixture sets the callback after the handler is made, so the count in told covers the events
 * alone and not the resolving of the first state.
 */
#include <gtest/gtest.h>

#include "StateHarness.h"

namespace statetest {
namespace {

using namespace cofferix;
using Case = SyncState::Case;

class SyncStateHandlerEvents : public ::testing::Test {
protected:
    void SetUp() override {
        handler = h.makeHandler();
        handler->onSyncStateChanged = [this] { ++told; };
    }

    void report(SyncStateEvent event, LockerType type = LockerType::cloud) {
        handler->updateSyncState(event, type, ConfigVersion::v3);
    }

    // Declared before the handler, so that it is destroyed after it; the handler's sources point
    // into it.
    StateHarness h;
    std::unique_ptr<LockerSyncStateHandler> handler;
    int told = 0;
};

TEST_F(SyncStateHandlerEvents, ALocalLockersEventChangesNothingAndCallsNothing) {
    // The failure is stored after the handler resolved its first state. Had a local event resolved
    // the state again, it would show as failed instead of synced.
    h.makeStore()->update({false, {}, {}}, kLocker);
    for (const SyncStateEvent event : {SyncStateEvent::initial, SyncStateEvent::syncStarted,
                                       SyncStateEvent::pending, SyncStateEvent::syncFinished}) {
        handler->setLastKnownProgress(30);
        report(event, LockerType::local);
        EXPECT_EQ(handler->state(), Case::synced);
        EXPECT_EQ(handler->lastKnownProgress(), 30);
        EXPECT_FALSE(handler->isSyncing());
    }
    EXPECT_EQ(told, 0);
}

TEST_F(SyncStateHandlerEvents, PendingClearsTheProgressAndAStartKeepsIt) {
    handler->setLastKnownProgress(40);
    report(SyncStateEvent::syncStarted);
    EXPECT_EQ(handler->state(), Case::syncing);
    EXPECT_EQ(handler->lastKnownProgress(), 40);
    EXPECT_TRUE(handler->isSyncing());

    report(SyncStateEvent::pending);
    EXPECT_EQ(handler->state(), Case::pending);
    EXPECT_FALSE(handler->lastKnownProgress());
    // A queued sync does not end the run under way.
    EXPECT_TRUE(handler->isSyncing());

    handler->setLastKnownProgress(70);
    report(SyncStateEvent::syncFinished);
    EXPECT_EQ(handler->state(), Case::synced);
    EXPECT_FALSE(handler->lastKnownProgress());
    EXPECT_FALSE(handler->isSyncing());
}

TEST_F(SyncStateHandlerEvents, EveryUpdateCallsTheOwnerOnceAlsoWithoutAChange) {
    report(SyncStateEvent::initial);
    EXPECT_EQ(told, 1);
    report(SyncStateEvent::syncFinished);
    // Resolves to the same synced state as before, yet the count goes from 2 to 3.
    report(SyncStateEvent::syncFinished);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(handler->state(), Case::synced);
}

TEST_F(SyncStateHandlerEvents, TheFirstStateIsResolvedWithoutAVersion) {
    // A completed run that still carries the tree error; only together with version v1 or v2 does
    // it mean an unsupported version.
    h.makeStore()->update({true, executionError(CXCoreErrorType::cxCoreTreeItemNotInitialized), {}},
                          kLocker);
    const auto old = h.makeHandler();
    // Without a version the tree error is no unsupported version; the locker's first event
    // brings the version.
    EXPECT_EQ(old->state(), Case::synced);
    old->updateSyncState(SyncStateEvent::initial, LockerType::cloud, ConfigVersion::v2);
    EXPECT_EQ(old->state(), Case::unsupportedVersion);
}

}  // namespace
}  // namespace statetest
