/*
 * Checks on real mounted volumes that lockers dropped from the list are still unmounted properly.
 * The list lets go of them at once while the unmount goes on in the background, so the tests keep
 * their own pointers and wait on those.
 */
#include <QDir>
#include <QFileInfo>

#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"
#include "storage/settings/DefaultsKey.h"

namespace lockerstest {
namespace {

using cofferix::LockerState;
using cofferix::LockerType;

class ForgettingLockers : public TwoLockersTest {
protected:
    // "a" presented and mounted, "b" mounted beside it.
    void bothMounted() {
        unlockWithAPresented();
        lockerB->prepareAndMount(
            key, [] {}, [](const rx::Error&) {});
        ASSERT_TRUE(waitFor(lockerB, LockerState::mounted));
    }
};

TEST_F(ForgettingLockers, EveryLockerOfTheForgottenUuidIsUnmounted) {
    // A copy of "a" carries its uuid.
    const QUrl copy = makeLockerFolder(QStringLiteral("c.locker"), kUuidA);
    // Both locations are stored, so the list holds two separate lockers under one uuid.
    storeRecents({a, copy});
    makeHandler();
    gate->unlock(key);
    reload();
    ASSERT_EQ(handler->userLockers().size(), 2u);
    for (const LockerPtr& locker : handler->userLockers()) {
        // The reload may already have begun mounting one of them, so only a locker still unmounted
        // is mounted here.
        if (locker->state() == LockerState::unmounted) {
            locker->prepareAndMount(
                key, [] {}, [](const rx::Error&) {});
        }
        ASSERT_TRUE(waitFor(locker, LockerState::mounted));
    }
    ASSERT_EQ(volumesBelowScratch().size(), 2u);
    // Copied before the call, which empties the list.
    const std::vector<LockerPtr> both = handler->userLockers();
    handler->forgetLockers(true);
    EXPECT_TRUE(handler->userLockers().empty());
    for (const LockerPtr& locker : both) {
        EXPECT_TRUE(waitFor(locker, LockerState::unmounted, std::chrono::seconds(6)));
    }
    EXPECT_TRUE(volumesBelowScratch().empty());
}

TEST_F(ForgettingLockers, ARemovedAccessLockersFolderGoesOnlyOnceItHasUnmounted) {
    bothMounted();
    handler->markLockerAccessRemoved(kUuidB);
    EXPECT_EQ(handler->accessibleLockers().size(), 1u);
    // The list lets go of the locker at once; its folder stays while the volume ends.
    handler->deleteRemovedAccessLocker(lockerB);
    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker"}));
    EXPECT_TRUE(settings->get(cofferix::defaultsKeys::removedAccessLockersId).isEmpty());
    // Checked before the main loop runs again, while the volume is still in use.
    EXPECT_TRUE(QFileInfo::exists(b.toLocalFile()));
    ASSERT_TRUE(waitFor(lockerB, LockerState::unmounted, std::chrono::seconds(6)));
    // The folder is removed after the unmount, so its disappearance needs a wait of its own.
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !QFileInfo::exists(b.toLocalFile()); }));
    // The neighbour's volume must not be affected.
    EXPECT_EQ(lockerA->state(), LockerState::mounted);
}

}  // namespace
}  // namespace lockerstest
