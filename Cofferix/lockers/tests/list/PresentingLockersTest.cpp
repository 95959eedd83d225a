/*
 * Presents a locker from the different states it can be in: already presented, mounted beside,
 * mounting, unmounting, without access, and failing to mount. Each test starts with "a" presented
 * and mounted, calls mountLockerAndMarkItAsPresented, and looks at the callback, the alerts and
 * what became of the previous locker. The success callback must run once when the locker is shown
 * and not at all when it is refused or fails. Much of this happens in the main loop, so the tests
 * wait for a state and then drain the queue, or a late second call would go unseen.
 */
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"
#include "storage/settings/DefaultsKey.h"

namespace lockerstest {
namespace {

using cofferix::CommonError;
using cofferix::EventAction;
using cofferix::EventCategory;
using cofferix::Locker;
using cofferix::LockerState;
using cofferix::LockerType;

// Two local lockers; after the unlock "a" is presented and mounted.
class PresentingLockers : public TwoLockersTest {
protected:
    // Hides the base version to drop the events of the unlock itself, so that a test sees only
    // those its own call causes.
    void unlockWithAPresented() {
        TwoLockersTest::unlockWithAPresented();
        events.clear();
    }

    // Mounts "b" as well, past the list, so it is mounted and not presented.
    void mountBBeside() {
        lockerB->prepareAndMount(
            key, [] {}, [](const rx::Error&) {});
        ASSERT_TRUE(waitFor(lockerB, LockerState::mounted));
        // Lets the list work off the changes of "b" before a test starts to observe them.
        dispatch::testing::drainMainQueue();
    }

    // Mounts "a" again past the list.
    void mountABeside() {
        lockerA->prepareAndMount(
            key, [] {}, [](const rx::Error&) {});
        ASSERT_TRUE(waitFor(lockerA, LockerState::mounted));
        dispatch::testing::drainMainQueue();
    }

    int successes = 0;
    // Adds to a counter of the fixture, so a repeated or late call raises the total and is noticed
    // by the check after the drain.
    cofferix::UserLockersHandler::OnSuccess counting() {
        return [this](Locker&) { ++successes; };
    }
};

TEST_F(PresentingLockers, ThePresentedOneAgainThroughALinkSucceedsAtOnceAndChangesNothing) {
    unlockWithAPresented();
    const QString link = QString::fromStdString(scratch) + QStringLiteral("/link.locker");
    // The link has another path but leads to the same folder, so "a" is recognised only if the
    // list looks past the path it was given.
    ASSERT_TRUE(QFile::link(a.toLocalFile(), link));
    // The count already includes the requests of the unlock, so it is compared with this value and
    // not with zero.
    const int requests = gate->requests;
    handler->mountLockerAndMarkItAsPresented(QUrl::fromLocalFile(link), std::nullopt,
                                             LockerType::local, 3, counting());
    // Checked before the main loop runs, because success is reported inside the call; the check
    // after the drain shows that it is not repeated.
    EXPECT_EQ(successes, 1);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(handler->currentlyPresentedLocker(), lockerA);
    EXPECT_EQ(lockerA->state(), LockerState::mounted);
    EXPECT_EQ(gate->requests, requests);
}

TEST_F(PresentingLockers, AMountedOneThatIsNotPresentedIsShownWithoutTheKey) {
    unlockWithAPresented();
    handler->mountLockerAndMarkItAsPresented(b, std::nullopt, LockerType::local, 3);
    ASSERT_TRUE(waitFor(lockerB, LockerState::mounted));
    // "a" was asked to unmount softly; whether the system let it go or not, it ends up mounted
    // beside "b" and not presented.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return lockerA->state() != LockerState::unmounting; }));
    if (lockerA->state() == LockerState::unmounted) {
        mountABeside();
    }
    ASSERT_EQ(lockerA->state(), LockerState::mounted);
    events.clear();
    const int requests = gate->requests;
    std::vector<LockerState> seenB;
    // Declared after seenB, so it is destroyed first and the connection ends before the vector
    // goes.
    QObject receiver;
    QObject::connect(handler.get(), &cofferix::UserLockersHandler::lockerStateChanged, &receiver,
                     [&](Locker* locker) {
                         if (locker == lockerB.get()) {
                             seenB.push_back(locker->state());
                         }
                     });

    handler->mountLockerAndMarkItAsPresented(a, std::nullopt, LockerType::cloud, 3, counting());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(handler->currentlyPresentedLocker(), lockerA);
    ASSERT_EQ(events.size(), 1u);
    // The category is the locker's own type's, not the caller's.
    EXPECT_EQ(events[0].category, EventCategory::fileManagement);
    EXPECT_EQ(events[0].action, EventAction::openLocker);
    // The other one is unmounted softly.
    ASSERT_FALSE(seenB.empty());
    // Only the first change is certain: the system may let "b" go or refuse it, and a refused
    // locker returns to mounted.
    EXPECT_EQ(seenB.front(), LockerState::unmounting);
    EXPECT_EQ(lockerA->state(), LockerState::mounted);
    // Only the list's own notification asked for the key, no mount did.
    EXPECT_LE(gate->requests - requests, 4);
    EXPECT_TRUE(alerts->failures.empty());
}

TEST_F(PresentingLockers, AMountingOneCallsOnSuccessOnceAndShowsNoAlert) {
    unlockWithAPresented();
    lockerB->prepareAndMount(
        key, [] {}, [](const rx::Error&) {});
    // No turn of the main loop lies between prepareAndMount and the request below, so "b" is
    // caught in the middle of its mount.
    ASSERT_EQ(lockerB->state(), LockerState::mounting);
    handler->mountLockerAndMarkItAsPresented(b, std::nullopt, LockerType::local, 3, counting());
    ASSERT_TRUE(waitFor(lockerB, LockerState::mounted));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(alerts->failures.empty());
    EXPECT_EQ(handler->currentlyPresentedLocker(), lockerB);
}

TEST_F(PresentingLockers, AnUnmountingOneMountsOnlyOnceItHasUnmounted) {
    unlockWithAPresented();
    mountBBeside();
    std::vector<LockerState> seen;
    // Dies with the case, before the fixture's handler.
    QObject receiver;
    QObject::connect(handler.get(), &cofferix::UserLockersHandler::lockerStateChanged, &receiver,
                     [&](Locker* locker) {
                         if (locker == lockerB.get()) {
                             seen.push_back(locker->state());
                         }
                     });
    lockerB->unmount(true);
    // The request below must arrive while the unmount is under way; running the loop before it
    // would lose the case.
    ASSERT_EQ(lockerB->state(), LockerState::unmounting);
    handler->mountLockerAndMarkItAsPresented(b, std::nullopt, LockerType::local, 3, counting());
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return successes == 1; }));
    EXPECT_EQ(lockerB->state(), LockerState::mounted);
    // The whole sequence is compared, since a mount begun too early would put mounting ahead of
    // unmounted.
    EXPECT_EQ(seen, (std::vector<LockerState>{LockerState::unmounting, LockerState::unmounted,
                                              LockerState::mounting, LockerState::mounted}));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(alerts->failures.empty());
}

TEST_F(PresentingLockers, ARemovedAccessOneShowsTheAlertAndKeepsThePresentedLocker) {
    unlockWithAPresented();
    // Marks "b" by its id alone: it stays in the list and its folder stays on disk until the
    // alert's button is used.
    settings->set(cofferix::defaultsKeys::removedAccessLockersId, QStringList{kUuidB});
    handler->mountLockerAndMarkItAsPresented(b, std::nullopt, LockerType::local, 3, counting());
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(alerts->removedAccess, 1);
    EXPECT_EQ(handler->currentlyPresentedLocker(), lockerA);
    EXPECT_EQ(lockerB->state(), LockerState::unmounted);
    EXPECT_EQ(successes, 0);
    // The alert's remove button forgets it and deletes its folder.
    ASSERT_TRUE(alerts->remove);
    // The double keeps the button's action, so calling it is the press.
    alerts->remove();
    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker"}));
    EXPECT_FALSE(QFileInfo::exists(b.toLocalFile()));
}

// One error and what the list does about it. In the rows below the two flags go together:
// noAccessToLocker and itemNotFound set both, being offline or an unrelated exception sets
// neither.
struct FailureRow {
    const char* name;
    std::exception_ptr error;
    bool noAccessLine;
    bool defaultForgotten;
    friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }
};

class PresentingLockersFailure : public PresentingLockers,
                                 public ::testing::WithParamInterface<FailureRow> {};

TEST_P(PresentingLockersFailure, AlertsBringsThePreviousBackAndForgetsTheDefaultOnlyWithoutAccess) {
    const FailureRow& row = GetParam();
    unlockWithAPresented();
    // Keyed by the locker's id, so only "b" fails and "a" can still come back.
    failingItems[kUuidB.toStdString()] = row.error;
    // With "b" as the default, defaultRemovals tells whether the failure made the list forget it;
    // with another default the count would prove nothing.
    defaultLocker = b;
    handler->mountLockerAndMarkItAsPresented(b, std::nullopt, LockerType::local, 3, counting());
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !alerts->failures.empty(); }));
    // The rest of the handling runs here, so a doubled alert or a late success is counted.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(alerts->failures.size(), 1u);
    EXPECT_EQ(logged("Tried opening locker without access"), row.noAccessLine ? 1u : 0u);
    EXPECT_EQ(defaultRemovals, row.defaultForgotten ? 1 : 0);
    EXPECT_EQ(handler->currentlyPresentedLocker(), lockerA);
    EXPECT_EQ(lockerA->state(), LockerState::mounted);
    // Losing access costs "b" its place as default, but not its place in the list.
    EXPECT_EQ(listedNames().size(), 2u);
    EXPECT_EQ(successes, 0);
}

// The last row is no CommonError at all and must be handled like the offline one: an alert, "a"
// back, the default kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, PresentingLockersFailure,
    ::testing::Values(
        FailureRow{"noAccess", std::make_exception_ptr(CommonError::noAccessToLocker()), true,
                   true},
        FailureRow{"itemNotFound", std::make_exception_ptr(CommonError::itemNotFound()), true,
                   true},
        FailureRow{"transient", std::make_exception_ptr(CommonError::offline()), false, false},
        FailureRow{"notCommon", std::make_exception_ptr(std::runtime_error("disk")), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lockerstest
