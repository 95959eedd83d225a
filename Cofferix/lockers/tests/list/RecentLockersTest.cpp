/*
 * Checks what the stored list of recent lockers holds after locks, removals, deleted folders and a
 * change of user. A save needs the key, so one asked for while the gate is locked waits for the
 * unlock. It then stores the latest list, unless that list was emptied by a lock or belongs to
 * another user.
 */
#include <QDir>

#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"

namespace lockerstest {
namespace {

using cofferix::LockerState;

class RecentLockers : public TwoLockersTest {
protected:
};

TEST_F(RecentLockers, LockThenUnlockInTheValidatorsOrderKeepsTheStoredLocations) {
    makeHandler();
    gate->unlock(key);
    reload();
    ASSERT_TRUE(waitFor(handler->currentlyPresentedLocker(), LockerState::mounted));
    dispatch::testing::drainMainQueue();

    // The lock: the key goes, then the list forgets every locker, one by one.
    gate->lock();
    handler->forgetLockers(true);
    EXPECT_TRUE(handler->userLockers().empty());
    dispatch::testing::drainMainQueue();
    // The unlock serves what waited before it reloads.
    gate->unlock(key);
    // The waiting requests are served while the list is still empty; storing it now would leave
    // the reload nothing to list.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a, b}));
    reload();
    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker", "b.locker"}));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a, b}));
}

TEST_F(RecentLockers, TwoSavesWaitingForTheKeyBothStoreTheLatestList) {
    makeHandler();
    reload();
    handler->removeLocker(b);
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a, b}));
    // The reload and the removal each wait with a save. Both must write {a}, although the list was
    // {a, b} when the first was asked for.
    EXPECT_GE(gate->waiting(), 2u);
    gate->unlock(key);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a}));
}

TEST_F(RecentLockers, ADeletedFolderIsDroppedAtTheNextReload) {
    ASSERT_TRUE(QDir(b.toLocalFile()).removeRecursively());
    makeHandler();
    gate->unlock(key);
    reload();
    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker"}));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a}));
}

TEST_F(RecentLockers, ASaveAskedForAnotherUserWritesNothing) {
    makeHandler();
    reload();
    // Still waiting for the key when the next user's list is rebuilt.
    handler->forgetLockers(true);
    // When the gate opens, the list has passed to user "43" and been emptied, so a save from
    // before must not replace the stored "a" and "b".
    handler->reload(QStringLiteral("43"), key);
    handler->forgetLockers(true);
    gate->unlock(key);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a, b}));
}

}  // namespace
}  // namespace lockerstest
