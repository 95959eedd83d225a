#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <thread>

#include "SyncHarness.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/testing/RuntimeHarness.h"

namespace lockerstest {
namespace {

using namespace cofferix;
using Event = SyncStateEvent;

const QString kX = QStringLiteral("0c8f3a52-7b2e-4d3c-9a1f-1234567890ab");
const QString kY = QStringLiteral("5d2e9b10-4a6c-4f8e-8b7d-abcdef012345");

CloudFileModel entry(const char* id, std::optional<QString> lockerId = kX) {
    return {QString::fromLatin1(id), QStringLiteral("Docs/") + id, false, 1700000000,
            std::move(lockerId)};
}

CXCoreSyncResult completed() {
    return CXCoreSyncResult(true, std::nullopt, {});
}

CXCoreSyncResult withError() {
    return CXCoreSyncResult(
        false, CXCoreError::executionError({CXCoreErrorType::unknown, QStringLiteral("quota")}),
        {});
}

class LockerSyncRuns : public ::testing::Test {
public:
    void run(const std::shared_ptr<Locker>& locker,
             const std::vector<CXCoreSyncFileResult>& revert = {}) {
        locker->sync(revert, [this](bool success) {
            ++h.completions;
            h.outcomes.push_back(success);
        });
    }

    SyncHarness h;
};

enum class Outcome { result, errorResult, streamError };

struct ListCase {
    const char* name;
    std::vector<CloudFileModel> offloaded;
    std::vector<CloudFileModel> onloaded;
    // What the user does while the run is under way.
    std::function<void(CloudFilesListHandler&)> duringRun;
    Outcome outcome;
    std::vector<QString> handedOffloaded;
    std::vector<QString> expectedOffloaded;
    std::vector<QString> expectedOnloaded;
};

TEST_F(LockerSyncRuns, TheListsAfterARun) {
    const std::vector<ListCase> cases{
        {"Empty", {}, {}, {}, Outcome::result, {}, {}, {}},
        {"OnlyTheLockersOwnAndUnassignedAreHanded",
         {entry("a"), entry("b", kY), entry("n", std::nullopt)},
         {},
         {},
         Outcome::result,
         {"a", "n"},
         {"b"},
         {}},
        {"AnEntryAddedDuringTheRunStays",
         {entry("a"), entry("b", kY)},
         {},
         [](CloudFilesListHandler& lists) { lists.offload({entry("c")}); },
         Outcome::result,
         {"a"},
         {"b", "c"},
         {}},
        {"AnEntryRemovedDuringTheRunDoesNotComeBack",
         {entry("a"), entry("b")},
         {},
         [](CloudFilesListHandler& lists) { lists.onload({entry("a")}); },
         Outcome::result,
         {"a", "b"},
         {},
         {"a"}},
        {"ARunFailedBeforeThePinStepKeepsTheRequests",
         {entry("a"), entry("b")},
         {entry("c")},
         {},
         Outcome::streamError,
         {"a", "b"},
         {"a", "b"},
         {"c"}},
        {"ADeliveredErrorResultDropsTheHandedEntries",
         {entry("a")},
         {entry("c"), entry("d", kY)},
         {},
         Outcome::errorResult,
         {"a"},
         {},
         {"d"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyncHarness fresh;
        const auto lists = fresh.makeLists();
        lists->setOffloadedFileList(c.offloaded);
        lists->setOnloadedFileList(c.onloaded);
        const auto locker = fresh.makeLocker(kX);
        locker->sync({}, [&](bool success) { fresh.outcomes.push_back(success); });
        ASSERT_EQ(fresh.runner->runs.size(), 1u);
        EXPECT_EQ(ids(fresh.runner->runs[0]->offloaded), c.handedOffloaded);
        for (const CloudFileModel& handed : fresh.runner->runs[0]->offloaded) {
            EXPECT_EQ(handed.isSyncing, true);
        }
        if (c.duringRun) {
            c.duringRun(*lists);
        }
        switch (c.outcome) {
            case Outcome::result:
                fresh.runner->deliver(completed());
                break;
            case Outcome::errorResult:
                fresh.runner->deliver(withError());
                break;
            case Outcome::streamError:
                fresh.runner->fail(std::make_exception_ptr(CXCoreError::tokenNotFound()));
                break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.outcomes.empty(); }));
        EXPECT_EQ(fresh.outcomes, std::vector<bool>{c.outcome == Outcome::result});
        EXPECT_EQ(ids(lists->offloadedFileList()), c.expectedOffloaded);
        EXPECT_EQ(ids(lists->onloadedFileList()), c.expectedOnloaded);
        // The store holds what the handler holds, encrypted under the user's key.
        const auto stored = fresh.reread();
        EXPECT_EQ(stored->offloadedFileList(), lists->offloadedFileList());
        EXPECT_EQ(stored->onloadedFileList(), lists->onloadedFileList());
        EXPECT_EQ(fresh.events, (std::vector<Event>{Event::syncStarted, Event::syncFinished}));
        EXPECT_EQ(fresh.results->updates.size(), 1u);
    }
}

TEST_F(LockerSyncRuns, ASecondLockersRunLeavesTheFirstLockersEntries) {
    const auto lists = h.makeLists();
    lists->setOnloadedFileList({entry("a"), entry("b", kY), entry("n", std::nullopt)});
    const auto x = h.makeLocker(kX);
    const auto y = h.makeLocker(kY);
    run(y);
    ASSERT_EQ(h.runner->runs.size(), 1u);
    EXPECT_EQ(ids(h.runner->runs[0]->onloaded), (std::vector<QString>{"b", "n"}));
    // X's entry is not marked: no run of X handles it.
    EXPECT_FALSE(lists->isSyncing(QStringLiteral("a")));
    h.runner->deliver(completed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.completions == 1; }));
    EXPECT_EQ(ids(lists->onloadedFileList()), std::vector<QString>{"a"});
    EXPECT_EQ(h.results->updates.at(0).second, kY);

    run(x);
    EXPECT_EQ(ids(h.runner->runs.at(1)->onloaded), std::vector<QString>{"a"});
}

TEST_F(LockerSyncRuns, AnErrorResultIsStoredToldAndReportedAsFailure) {
    h.makeLists();
    const auto locker = h.makeLocker(kX);
    const auto listener = std::make_shared<CountingListener>();
    locker->addStateListener(listener);
    const std::vector<CXCoreSyncFileResult> revert{{QStringLiteral("f1"), QStringLiteral("a.txt"),
                                                    std::nullopt, CXCoreSyncFileOperation::upload}};
    run(locker, revert);
    ASSERT_EQ(h.runner->runs.size(), 1u);
    EXPECT_EQ(h.runner->runs[0]->filesToRevert, revert);
    ASSERT_EQ(h.tracked.size(), 1u);
    EXPECT_EQ(h.tracked[0].category, EventCategory::cloudFileManagement);
    EXPECT_EQ(h.tracked[0].action, EventAction::syncLockerStart);
    EXPECT_EQ(locker->syncStateHandler().state(), SyncState::Case::syncing);

    h.runner->deliver(withError());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.completions == 1; }));
    EXPECT_EQ(h.outcomes, std::vector<bool>{false});
    EXPECT_EQ(listener->fileListChanges, 1);
    ASSERT_EQ(h.results->updates.size(), 1u);
    EXPECT_EQ(h.results->updates[0].first, withError());
    EXPECT_EQ(h.events, (std::vector<Event>{Event::syncStarted, Event::syncFinished}));
    EXPECT_EQ(h.log.count("Error from LockerSyncRunner.sync: "), 1u);
}

TEST_F(LockerSyncRuns, AStreamErrorIsStoredAsAFailedResult) {
    h.makeLists();
    const auto locker = h.makeLocker(kX);
    run(locker);
    h.runner->fail(std::make_exception_ptr(CXCoreError::tokenNotFound()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.completions == 1; }));
    ASSERT_EQ(h.results->updates.size(), 1u);
    const CXCoreSyncResult& stored = h.results->updates[0].first;
    EXPECT_FALSE(stored.syncCompleted);
    ASSERT_TRUE(stored.error);
    EXPECT_EQ(stored.error->kind(), CXCoreError::Case::executionError);
    EXPECT_EQ(stored.error->info()->internalMessage,
              CXCoreError::tokenNotFound().errorDescription());
    EXPECT_TRUE(stored.files.empty());
}

TEST_F(LockerSyncRuns, ARunEndedWithoutAResultFailsAndKeepsTheLists) {
    const auto lists = h.makeLists();
    lists->setOffloadedFileList({entry("a")});
    const auto locker = h.makeLocker(kX);
    run(locker);
    h.runner->endEmpty();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.completions == 1; }));
    EXPECT_EQ(h.outcomes, std::vector<bool>{false});
    EXPECT_EQ(ids(lists->offloadedFileList()), std::vector<QString>{"a"});
    EXPECT_EQ(h.events, (std::vector<Event>{Event::syncStarted, Event::syncFinished}));
    EXPECT_EQ(h.results->updates.size(), 1u);
}

TEST_F(LockerSyncRuns, ManyRunsLeaveNoSubscriptionBehind) {
    h.makeLists();
    const auto locker = h.makeLocker(kX);
    const std::vector<std::function<void()>> endings{
        [&] { h.runner->deliver(completed()); },
        [&] { h.runner->deliver(withError()); },
        [&] { h.runner->fail(std::make_exception_ptr(CXCoreError::tokenNotFound())); },
        [&] { h.runner->endEmpty(); },
    };
    for (int index = 0; index < 40; ++index) {
        run(locker);
        EXPECT_EQ(locker->heldSubscriptions(), 1u);
        endings[index % endings.size()]();
        ASSERT_TRUE(QTest::qWaitFor([&] { return h.completions == index + 1; }));
        ASSERT_EQ(locker->heldSubscriptions(), 0u);
        EXPECT_TRUE(h.runner->runs.back()->disposed);
    }
}

TEST_F(LockerSyncRuns, ProgressReachesTheListenersOnTheMainThread) {
    const auto locker = h.makeLocker(kX);
    const auto listener = std::make_shared<CountingListener>();
    locker->addStateListener(listener);
    run(locker);
    // The state's own change at the start is told first.
    const std::size_t before = listener->progresses.size();
    std::thread([progress = h.runner->runs.at(0)->listener] { progress(40); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener->progresses.size() > before; }));
    EXPECT_EQ(listener->progresses.back(), 40);
    EXPECT_EQ(locker->syncStateHandler().lastKnownProgress(), 40);
}

class BusyLocker : public LockerSyncRuns {
public:
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope{clock};
};

TEST_F(BusyLocker, TheRunStartsFiveSecondsAfterTheOperationEnded) {
    const auto locker = h.makeLocker(kX);
    h.counter->increaseOperationsCount(kX);
    run(locker);
    clock.advance(std::chrono::seconds(3));
    h.counter->decreaseOperationsCount(kX);
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(h.runner->runs.empty());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(h.runner->runs.size(), 1u);
    EXPECT_EQ(h.completions, 0);
}

TEST_F(BusyLocker, ALockerThatLeftTheListIsNotRetried) {
    const auto locker = h.makeLocker(kX);
    h.counter->increaseOperationsCount(kX);
    run(locker);
    h.listed = false;
    h.counter->decreaseOperationsCount(kX);
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(h.runner->runs.empty());
    EXPECT_EQ(h.outcomes, std::vector<bool>{false});
}

TEST_F(BusyLocker, TheRetryDoesNotKeepALockerAlive) {
    auto locker = h.makeLocker(kX);
    const std::weak_ptr<Locker> weak = locker;
    h.counter->increaseOperationsCount(kX);
    run(locker);
    locker.reset();
    EXPECT_TRUE(weak.expired());
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(h.runner->runs.empty());
    EXPECT_EQ(h.outcomes, std::vector<bool>{false});
}

TEST_F(LockerSyncRuns, AForcedUnmountMidRunEndsTheSyncingStateAndKeepsTheLists) {
    RuntimeHarness mount(LockerType::cloud);
    const auto lists = h.makeLists();
    lists->setOffloadedFileList({entry("a", mount.uuid)});
    mount.locker =
        Locker::create(mount.folder, {}, LockerType::cloud, h.withSync(mount.collaborators()));
    h.recordEvents(*mount.locker);
    mount.locker->addStateListener(mount.listener);
    mount.startMount();
    ASSERT_TRUE(mount.waitForMountCall(1));
    mount.tableLists(mount.locker->mountedPath().toStdString());
    ASSERT_EQ(mount.locker->state(), LockerState::mounted);

    run(mount.locker);
    ASSERT_EQ(h.runner->runs.size(), 1u);
    ASSERT_EQ(mount.locker->syncStateHandler().state(), SyncState::Case::syncing);
    mount.locker->unmount(true);
    EXPECT_TRUE(h.runner->runs[0]->disposed);
    EXPECT_EQ(mount.locker->heldSubscriptions(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.events.size() == 2; }));
    EXPECT_EQ(h.events.back(), Event::syncFinished);
    EXPECT_NE(mount.locker->syncStateHandler().state(), SyncState::Case::syncing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mount.locker->state() == LockerState::unmounted; }));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(h.completions, 0);
    EXPECT_TRUE(h.results->updates.empty());
    EXPECT_EQ(ids(lists->offloadedFileList()), std::vector<QString>{"a"});
}

TEST_F(LockerSyncRuns, WithoutARunnerNothingRuns) {
    h.makeLists();
    LockerCollaborators none = h.withSync();
    none.makeSyncRunner = {};
    QDir().mkpath(h.folder.filePath(QStringLiteral("n.locker")));
    const auto locker = Locker::create(QUrl::fromLocalFile(h.folder.filePath("n.locker")), kX,
                                       LockerType::cloud, none);
    run(locker);
    EXPECT_EQ(h.outcomes, std::vector<bool>{false});
    EXPECT_TRUE(h.tracked.empty());
}

}  // namespace
}  // namespace lockerstest
