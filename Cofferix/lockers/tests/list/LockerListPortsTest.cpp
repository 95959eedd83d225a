/*
 * Attaches the shell's view of the lockers and its sync activity to a running list, and compares
 * their answers with the lockers themselves. Before attach the port answers with nothing;
 * afterwards it reflects the handler's lockers and passes requests to clear or unmount back to
 * them.
 */
#include "dispatch/testing/MainLoop.h"
#include "lockers/list/LockerListPorts.h"
#include "lockers/runtime/LockerFSProxy.h"
#include "lockers/testing/LockerListHarness.h"

namespace lockerstest {
namespace {

using cofferix::ConfigVersion;
using cofferix::LockerStatus;
using cofferix::LockerType;
using cofferix::SyncStateEvent;

class LockerListShellPorts : public TwoLockersTest {};

TEST_F(LockerListShellPorts, TheShellSeesTheListsLockersAndWhenTheLastSyncStops) {
    cofferix::LockerListLockersPort port;
    cofferix::LockerListSyncActivity activity;
    EXPECT_TRUE(port.userLockers().isEmpty());
    EXPECT_FALSE(port.presentedLocker());
    unlockWithAPresented();
    // Attached after the unlock, so both have to pick up lockers that are already listed.
    port.attach(handler);
    activity.attach(handler);

    const QList<LockerStatus> statuses = port.userLockers();
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0].mount, LockerStatus::Mount::mounted);
    EXPECT_EQ(statuses[0].mountPoint, lockerA->mountedPath());
    EXPECT_EQ(statuses[1].mount, LockerStatus::Mount::unmounted);
    EXPECT_TRUE(statuses[1].mountPoint.isEmpty());
    ASSERT_TRUE(port.presentedLocker());
    EXPECT_EQ(port.presentedLocker()->containerURL, a);
    EXPECT_FALSE(port.presentedLocker()->isCloud);

    int stopped = 0;
    // Context of the connection: declared after stopped, it dies first and takes the lambda that
    // refers to it along.
    QObject receiver;
    QObject::connect(&activity, &cofferix::SyncActivity::syncingStopped, &receiver,
                     [&] { ++stopped; });
    // One syncing locker is enough for anySyncing. When it finishes, the number syncing falls from
    // one to none, and syncingStopped is emitted once.
    lockerA->syncStateHandler().updateSyncState(SyncStateEvent::syncStarted, LockerType::cloud,
                                                ConfigVersion::v3);
    EXPECT_TRUE(activity.anySyncing());
    EXPECT_TRUE(cofferix::LockerFSProxy::shared().anyLockerSyncing());
    EXPECT_EQ(port.userLockers()[0].sync, LockerStatus::Sync::syncing);
    lockerA->syncStateHandler().updateSyncState(SyncStateEvent::syncFinished, LockerType::cloud,
                                                ConfigVersion::v3);
    EXPECT_FALSE(activity.anySyncing());
    EXPECT_FALSE(cofferix::LockerFSProxy::shared().anyLockerSyncing());
    EXPECT_EQ(stopped, 1);

    port.clearPresentedLocker();
    EXPECT_FALSE(port.presentedLocker());
    port.unmountLockers();
    // The unmount goes on in the main loop, so it is awaited.
    EXPECT_TRUE(waitFor(lockerA, cofferix::LockerState::unmounted, std::chrono::seconds(6)));
}

}  // namespace
}  // namespace lockerstest
