/*
 * Feeds lists of reconcile instructions to the handler through runBoth and checks what is left on
 * disk, in the log and in the settings. The tests first place locker folders below the user folder
 * and, where the running state matters, also enter them in the handler's list. Log lines are
 * compared by exact count, so a reworded message fails tests here even if the behaviour stays the
 * same. A second fixture covers the version events: it collects what the analytics object sends
 * and waits for the events by running the main queue.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <nlohmann/json.hpp>

#include "ReconcileFixture.h"
#include "cloudsync/disk/LocallyStoredLockersRetrieverService.h"
#include "cloudsync/reconcile/CloudLockersListReconcilerAnalytics.h"
#include "cloudsync/state/SyncState.h"
#include "dispatch/Queue.h"
#include "lockers/testing/Uuids.h"

namespace reconciletest {
namespace {

using cofferix::CloudLocker;
using cofferix::LockerInfo;
using cofferix::LockerState;
using cofferix::LockerType;
using Type = CloudLocker::InstructionType;
using lockerstest::kUuidA;
using lockerstest::kUuidB;

class ReconcileInstructionsHandlerRun : public ReconcileTest {};

TEST_F(ReconcileInstructionsHandlerRun, EmptyListsLogEveryStartAndEndWithZeroCounts) {
    // One runBoth gives two handler completions. Messages common to both runs are therefore
    // expected twice, and those of a single step, such as delete or rename, once.
    runBoth({});
    EXPECT_EQ(handleCompletions, 2);
    EXPECT_EQ(logged("Reconcile: Handle instructions start  reconcileID: Pass01 handleID: "), 2u);
    EXPECT_EQ(logged("Reconcile: Handle instructions delete lockers 0 reconcileID: Pass01"), 1u);
    EXPECT_EQ(logged("Reconcile: Handle instructions rename lockers 0 reconcileID: Pass01"), 1u);
    EXPECT_EQ(logged("Reconcile: Handle instructions remove access lockers 0 reconcileID: Pass01"),
              1u);
    EXPECT_EQ(logged("Reconcile: Handle instructions remove access lockers completion"), 1u);
    EXPECT_EQ(logged("Reconcile: Handle instructions complete reconcileID: Pass01"), 2u);
    // With an empty list the create step logs nothing and fetches no items, while the delete,
    // rename and remove-access steps log their start even with a count of 0.
    EXPECT_EQ(logged("create lockers"), 0u);
    EXPECT_EQ(items->fetches, 0);
    EXPECT_FALSE(QFileInfo::exists(userFolder() + QStringLiteral("/abc")));
}

TEST_F(ReconcileInstructionsHandlerRun, ARenameMovesTheFolderIntoTheFolderOfTheLowerCasedId) {
    // The locker starts below a parent called container, with the uuid in upper case. The rename
    // changes the parent as well as the name, so the target is abc/New.locker, while the log line
    // keeps the id as the instruction gave it: ABC.
    const QUrl old =
        placeCloudLocker(QStringLiteral("container/Old.locker"), QStringLiteral("ABC"));
    runBoth({instruction("ABC", "New", Type::rename)});
    EXPECT_TRUE(QFileInfo::exists(userFolder() +
                                  QStringLiteral("/abc/New.locker/encrypted/_locker.config")));
    EXPECT_FALSE(QFileInfo::exists(old.toLocalFile()));
    EXPECT_EQ(logged("Cloud locker move action was successful, (cxsync instruction), uuid: ABC"),
              1u);
    EXPECT_EQ(logged("Reconcile: Handle instructions rename lockers completion"), 1u);
}

TEST_F(ReconcileInstructionsHandlerRun, ARenameToTheSameNameMovesNothing) {
    // The parent is already the lower-cased id and the name does not change, so source and target
    // are both abc/Same.locker. The step still logs its completion, but no successful move.
    const QUrl old = placeCloudLocker(QStringLiteral("abc/Same.locker"), QStringLiteral("abc"));
    runBoth({instruction("abc", "Same", Type::rename)});
    EXPECT_TRUE(QFileInfo::exists(old.toLocalFile()));
    EXPECT_EQ(logged("(cxsync instruction)"), 0u);
    EXPECT_EQ(logged("Reconcile: Handle instructions rename lockers completion"), 1u);
}

TEST_F(ReconcileInstructionsHandlerRun,
       AMountedLockerThatIsDeletedLosesItsFolderOnlyOnceUnmounted) {
    const QUrl folder = placeCloudLocker(QStringLiteral("one/Doomed.locker"), kUuidA);
    // A folder on disk is not yet a listed locker. It has to be entered here before the handler
    // can mount it and before front() below has something to return.
    handler->updateCloudLockers({LockerInfo{folder, kUuidA}});
    ASSERT_EQ(handler->userLockers().size(), 1u);
    const LockerPtr locker = handler->userLockers().front();
    gate->unlock(key);
    handler->mountLockerAndMarkItAsPresented(folder, std::nullopt, LockerType::cloud, 3);
    ASSERT_TRUE(waitFor(locker, LockerState::mounted));
    // One volume must exist now, or the check for no volumes at the end would prove nothing.
    ASSERT_EQ(volumesBelowScratch().size(), 1u);
    // Samples the state at the moment the removal is called. A look after the run could not tell
    // whether the unmount came before or after the folder was deleted.
    removal->stateAtCall = [locker] { return locker->state(); };

    runBoth({instruction(kUuidA.toStdString(), "Doomed", Type::delete_)});
    // A single entry shows two things: the removal was called once, and the locker was already
    // unmounted by then.
    EXPECT_EQ(removal->states, (std::vector<LockerState>{LockerState::unmounted}));
    EXPECT_FALSE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_TRUE(handler->userLockers().empty());
    EXPECT_TRUE(volumesBelowScratch().empty());
    EXPECT_EQ(logged("Cloud locker delete action was successful, (cxsync instruction), uuid: " +
                     kUuidA.toStdString()),
              1u);
}

TEST_F(ReconcileInstructionsHandlerRun, AnUnlistedLockerIsDeletedAtOnceAndAMissingOneIsSkipped) {
    const QUrl folder = placeCloudLocker(QStringLiteral("two/Unlisted.locker"), kUuidB);
    // The first id has a folder but no entry in the handler's list, so there is nothing to
    // unmount. The second id has neither.
    runBoth({instruction(kUuidB.toStdString(), "Unlisted", Type::delete_),
             instruction("0e3b2c4d-0000-4000-8000-00000000dead", "", Type::delete_)});
    EXPECT_FALSE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_EQ(removal->calls, 1);
    // Two completion lines stand against a single removal call, so an instruction without a folder
    // does not hold up the end of the step.
    EXPECT_EQ(logged("Reconcile: Handle instructions delete lockers completion"), 2u);
}

TEST_F(ReconcileInstructionsHandlerRun, ASyncingLockersRenameWaitsForTheNextPass) {
    const QUrl folder = placeCloudLocker(QStringLiteral("abc/Busy.locker"), kUuidA);
    handler->updateCloudLockers({LockerInfo{folder, kUuidA}});
    const LockerPtr locker = handler->userLockers().front();
    // The sync state alone is what holds the rename back, so it has to be set before the
    // instruction is handled.
    locker->syncStateHandler().updateSyncState(cofferix::SyncStateEvent::syncStarted,
                                               LockerType::cloud, cofferix::ConfigVersion::v3);
    runBoth({instruction(kUuidA.toStdString(), "Moved", Type::rename)});
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_EQ(logged("its rename waits for the next pass"), 1u);
    // Both completions arrive although the rename was put off: a busy locker must not keep a pass
    // from ending.
    EXPECT_EQ(handleCompletions, 2);

    locker->syncStateHandler().updateSyncState(cofferix::SyncStateEvent::syncFinished,
                                               LockerType::cloud, cofferix::ConfigVersion::v3);
    // The same instruction is given again, now after syncFinished, and this time it moves the
    // folder from abc to the folder of the locker's id.
    runBoth({instruction(kUuidA.toStdString(), "Moved", Type::rename)});
    EXPECT_FALSE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(userFolder() + "/" + kUuidA + "/Moved.locker"));
}

// Names come from items a sharer wrote.
TEST_F(ReconcileInstructionsHandlerRun,
       NamesThatCannotNameAFolderChangeNothingOutsideTheUserFolder) {
    const QUrl kept = placeCloudLocker(QStringLiteral("r/Keep.locker"), QStringLiteral("r"));
    // Joined to a path, the first would climb out of the folder, the second would add a level, the
    // third names nothing and the last is the parent itself. Each is tried as a create and as a
    // rename, which makes eight instructions.
    const std::vector<std::string> names = {"../evil", "a/b", "", ".."};
    std::vector<CloudLocker> instructions;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string id = "c" + std::to_string(i);
        // Each create gets a cached folder item of its own id, so a missing item cannot be the
        // reason for what happens to it.
        api::LockerItem item;
        item.id = id;
        item.type = "folder";
        items->m_items.push_back(item);
        instructions.push_back(instruction(id, names[i], Type::create));
    }
    for (const std::string& name : names) {
        instructions.push_back(instruction("r", name, Type::rename));
    }
    // Taken after the set-up and right before the run, so that a difference can only come from the
    // run.
    const QStringList before = pathsOutsideTheUserFolder();
    runBoth(instructions);
    EXPECT_EQ(pathsOutsideTheUserFolder(), before);
    EXPECT_TRUE(QFileInfo::exists(kept.toLocalFile()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        // A create with an unusable name still makes its locker, with the id as the name:
        // "../evil" at index 0 ends as c0/c0.locker. The parse is told not to throw, so unreadable
        // text yields a discarded value and a failed comparison.
        EXPECT_EQ(nlohmann::json::parse(fileContent(userFolder() + "/" + id + "/" + id +
                                                    ".locker/encrypted/_locker.config")
                                            .toStdString(),
                                        nullptr, false),
                  (nlohmann::json{{"GUID", id.toStdString()}}));
    }
    // Four creates fall back to the id and four renames are dropped, each with a line of its own.
    EXPECT_EQ(logged("its id names it"), names.size());
    EXPECT_EQ(logged("it is not renamed"), names.size());
    EXPECT_EQ(logged("(cxsync instruction)"), 0u);
}

TEST_F(ReconcileInstructionsHandlerRun, EachPassLeavesExactlyItsRemovalsOfAccessStored) {
    // An id from before the run is stored first, to show that a pass replaces the list and does
    // not append to it.
    settings->set(cofferix::defaultsKeys::removedAccessLockersId, {QStringLiteral("earlier")});
    runBoth(
        {instruction("gone-a", "A", Type::removeAccess), instruction("kept", "K", Type::rename)});
    EXPECT_EQ(settings->get(cofferix::defaultsKeys::removedAccessLockersId),
              QStringList{QStringLiteral("gone-a")});
    // A pass without removals of access empties the list, so "gone-a" does not outlive the pass
    // that brought it.
    runBoth({});
    EXPECT_TRUE(settings->get(cofferix::defaultsKeys::removedAccessLockersId).isEmpty());
}

class VersionEvents : public ReconcileTest {
protected:
    // Returns a copy made under the lock, so a caller can go through it while further events are
    // added.
    std::vector<cofferix::TrackableEvent> sent() {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    void SetUp() override {
        ReconcileTest::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function. Without
        // this check the code below would go on and dereference a cloud that may not be set.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        analytics = std::make_shared<cofferix::CloudLockersListReconcilerAnalytics>(
            cofferix::LocallyStoredLockersRetrieverService::create(
                {settings, items,
                 std::make_shared<cofferix::CurrentLockersListInCloudDirProvider>(*cloud),
                 [](const api::LockerItem&, const CXSecretBytes&) -> CXSecretBytes {
                     // Opening an item always fails in this fixture, so no version can come from a
                     // decrypted value.
                     throw std::runtime_error("does not open");
                 }}),
            [this](const cofferix::TrackableEvent& event) {
                // Events have to arrive on the main thread. The expectation is not fatal, and the
                // lock keeps the list whole even when it fails.
                EXPECT_TRUE(dispatch::isMainThread());
                std::lock_guard lock(m_mutex);
                m_sent.push_back(event);
            });
    }

    std::shared_ptr<cofferix::CloudLockersListReconcilerAnalytics> analytics;

private:
    std::mutex m_mutex;
    std::vector<cofferix::TrackableEvent> m_sent;
};

TEST_F(VersionEvents, GoOnceWithZeroCountsAndAgainAfterASignOut) {
    // No cached item: the stored locker counts as current.
    placeCloudLocker(QStringLiteral("v/Current.locker"), kUuidA);
    items->m_items.clear();
    analytics->reportStoredLockers(key);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return sent().size() == 3; }));
    std::vector<std::pair<QString, std::int64_t>> labels;
    for (const auto& event : sent()) {
        EXPECT_EQ(event.category, cofferix::EventCategory::cloudFileManagement);
        EXPECT_EQ(event.action, cofferix::EventAction::loadLockers);
        labels.emplace_back(event.label, event.value);
    }
    // The order counts as well as the numbers: v1, v2, v3. Generations without lockers are sent
    // with 0, and the one placed locker gives v3 its 1.
    EXPECT_EQ(labels,
              (std::vector<std::pair<QString, std::int64_t>>{{"v1", 0}, {"v2", 0}, {"v3", 1}}));
    // The flag is down once a report has gone out. Raising it again brings three more events,
    // hence the wait for 3 + 3 = 6.
    EXPECT_FALSE(analytics->shouldSendEvents);

    analytics->shouldSendEvents = true;  // what the sign-out does
    analytics->reportStoredLockers(key);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return sent().size() == 6; }));
}

}  // namespace
}  // namespace reconciletest
