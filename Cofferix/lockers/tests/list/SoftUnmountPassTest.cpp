
/*
 * Covers lockers that were asked to unmount softly and could not go at once. A syncing or busy
 * locker stays mounted with a flag set, and each pass of a timer looks at it again. The main queue
 * runs on a fake clock, so a pass happens when a test advances the time, while the file system's
 * answers are awaited in the main loop.
 */
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/BusyChild.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"

namespace lockerstest {
namespace {

using cofferix::ConfigVersion;
using cofferix::Locker;
using cofferix::LockerState;
using cofferix::LockerType;
using cofferix::SyncStateEvent;

// One mounted locker below a mount root whose name is not ASCII; the main queue on a fake clock.
class SoftUnmountPass : public LockerListTest {
protected:
    void SetUp() override {
        LockerListTest::SetUp();
        if (scratch.empty()) {
            return;
        }
        storeRecents({makeLockerFolder(QStringLiteral("a.locker"), kUuidA)});
        // Installed before makeHandler, so that the timer the list relies on runs on the fake
        // clock and pass() can move it.
        m_clockScope.emplace(m_clock);
        makeHandler(QString::fromUtf8("Vol\xc3\xbamenes \xe6\x97\xa5"));
        gate->unlock(key);
        reload();
        locker = handler->userLockers().at(0);
        ASSERT_TRUE(waitFor(locker, LockerState::mounted));
        // The root's name must come back byte for byte, with the volume below it.
        ASSERT_NE(locker->mountedPath().toStdString().find("Vol\xc3\xbamenes \xe6\x97\xa5/"),
                  std::string::npos);
    }

    void TearDown() override {
        // The child ends first to free the volume; the fake clock goes last, so the base class
        // still cleans up under the clock the handler was made with.
        m_busy.stop();
        LockerListTest::TearDown();
        m_clockScope.reset();
    }

    // One pass of the timer.
    void pass() { m_clock.advance(std::chrono::seconds(15)); }

    // A child working inside the volume, which refuses a soft unmount while it runs.
    void keepBusy() { ASSERT_TRUE(m_busy.start(locker->mountedPath().toStdString())); }
    void endBusy() { m_busy.stop(); }

    dispatch::testing::FakeClock m_clock;
    std::optional<dispatch::testing::MainClockScope> m_clockScope;
    LockerPtr locker;
    BusyChild m_busy;
};

TEST_F(SoftUnmountPass, LeavesASyncingFlaggedLockerMountedAndEndsItOnceSynced) {
    locker->syncStateHandler().updateSyncState(SyncStateEvent::syncStarted, LockerType::cloud,
                                               ConfigVersion::v3);
    locker->unmount(false);
    // For a syncing locker the request only leaves this flag, which the next pass reads.
    ASSERT_TRUE(locker->wantsToBeSoftlyUnmounted());
    pass();
    // An unmount wrongly begun by the pass would show only once the queue has run, so drain before
    // checking.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(locker->state(), LockerState::mounted);
    EXPECT_TRUE(locker->wantsToBeSoftlyUnmounted());

    locker->syncStateHandler().updateSyncState(SyncStateEvent::syncFinished, LockerType::cloud,
                                               ConfigVersion::v3);
    pass();
    // The path below the root went to the file system as its UTF-8 bytes.
    ASSERT_TRUE(waitFor(locker, LockerState::unmounted));
    EXPECT_TRUE(volumesBelowScratch().empty());
}

TEST_F(SoftUnmountPass, PutsARefusedLockerBackToMountedAndFlaggedForTheNextPass) {
    keepBusy();
    locker->unmount(false);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return locker->state() == LockerState::mounted && locker->wantsToBeSoftlyUnmounted();
    }));
    // Connected after the first refusal has settled, so only the changes made by the pass are
    // recorded.
    std::vector<LockerState> seen;
    QObject receiver;
    QObject::connect(handler.get(), &cofferix::UserLockersHandler::lockerStateChanged, &receiver,
                     [&](Locker* changed) { seen.push_back(changed->state()); });
    pass();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<LockerState>{LockerState::unmounting, LockerState::mounted}));
    // The flag has to outlive the refusal, or the pass after endBusy would have no reason to try
    // again.
    EXPECT_TRUE(locker->wantsToBeSoftlyUnmounted());

    endBusy();
    pass();
    ASSERT_TRUE(waitFor(locker, LockerState::unmounted));
}

}  // namespace
}  // namespace lockerstest
