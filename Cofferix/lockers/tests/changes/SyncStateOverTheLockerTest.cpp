/*
 * Drives one mounted cloud locker through sync runs whose results are fixed in advance, and checks
 * what its state handler, the locker list and the results store make of them. The fixture puts a
 * single store into the settings, and the locker's collaborators fetch it from there, so one run's
 * outcome can be read in all three places. Presenting the locker has to come before a run, because
 * the run starts on the presented locker. The deletion test goes one step further: it removes the
 * locker and expects its entries gone from the live store and from a store created afresh.
 */
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "core/testing/BackgroundItemRemoval.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/changes/LockerDeletionFlow.h"
#include "lockers/changes/LockerDeletionViewModel.h"
#include "lockers/tests/changes/ChangesHarness.h"
#include "lockers/testing/Uuids.h"

namespace lockerstest {
namespace {

using namespace cofferix;

// Each run ends at once with the result the test sets.
class ResultRunner final : public LockerSyncRunning {
public:
    // The arguments are ignored, so no progress is reported through the listener. The observable
    // takes a copy of result when sync is called, which is why a test has to set result before it
    // starts the run.
    rx::Observable<CXCoreSyncResult> sync(const std::vector<CloudFileModel>&,
                                          const std::vector<CloudFileModel>&,
                                          const std::vector<CXCoreSyncFileResult>&,
                                          ProgressListener) override {
        ++runs;
        return rx::Observable<CXCoreSyncResult>::just(result);
    }
    // A success without an error and without file results, used until a test sets something else.
    CXCoreSyncResult result{true, {}, {}};
    int runs = 0;
};

// A presented, mounted cloud locker of the real list whose sync state handler reads the user's
// results store from the settings, as the program's registration wires it.
class SyncStateOverTheLocker : public LockerChangesTest {
protected:
    void SetUp() override {
        LockerChangesTest::SetUp();
        if (scratch.empty()) {
            return;
        }
        // The lambda reads handler through this when the store calls it, not when the store is
        // built. That lets the store exist before makeWatchingHandler runs further down.
        store = LockerSyncMetadataStorage::create(
            userId, key,
            {gate, settings,
             [this]() -> std::optional<QString> {
                 const auto uuid = handler->presentedLockerUuid();
                 return uuid ? std::optional(QString::fromStdString(*uuid)) : std::nullopt;
             },
             &log.logger()});
        settings->setSyncMetadataStorage(store);
        // Set before the handler and the locker are made, so that the locker is built with these
        // collaborators. Both store lambdas ask the settings on each call instead of holding the
        // store itself, so they follow whatever store the settings have at that moment.
        adjustLockers = [this](LockerCollaborators& c) {
            c.syncResults = [s = settings]() -> std::shared_ptr<LockerSyncResultsStoring> {
                return s->syncMetadataStorage();
            };
            c.syncState.syncMetadata = [s = settings] { return s->syncMetadataStorage(); };
            // Each locker gets the same runner, so runs counts the syncs of the whole fixture.
            c.makeSyncRunner = [this](const Locker&) { return runner; };
        };
        folder = makeLockerFolder(QStringLiteral("Shared.locker"), kUuidA);
        makeWatchingHandler();
        locker = present(folder, kUuidA, LockerType::cloud);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use locker
        // without checking it.
        ASSERT_TRUE(locker);
    }

    // Starts one sync and turns the main loop until its completion has been called. The
    // completion's bool is ignored, so a run that ends in failure counts as done too.
    void runOnce() {
        bool done = false;
        locker->sync({}, [&](bool) { done = true; });
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
    }

    std::shared_ptr<LockerSyncMetadataStorage> store;
    std::shared_ptr<ResultRunner> runner = std::make_shared<ResultRunner>();
};

TEST_F(SyncStateOverTheLocker, AReadOnlyFileMakesTheLockerReadOnlyAndTheListFailed) {
    // An upload refused for lack of write permission: the one error here that should turn the
    // locker read-only.
    const CXCoreSyncFileResult refused{
        QStringLiteral("f1"), QStringLiteral("a.txt"),
        CXCoreError::executionError({CXCoreErrorType::cxSyncNoWritePermission, {}}),
        CXCoreSyncFileOperation::upload};
    const CXCoreSyncFileResult fine{QStringLiteral("f2"), QStringLiteral("b.txt"), std::nullopt,
                                    CXCoreSyncFileOperation::download};
    // The good file goes first, so a handler that looked at the first result alone would miss the
    // refusal.
    runner->result = CXCoreSyncResult(false, {}, {fine, refused});
    runOnce();
    EXPECT_EQ(runner->runs, 1);
    // The locker's own state names the refused file and leaves out the good one, while the list's
    // combined state says no more than failed.
    EXPECT_EQ(locker->syncStateHandler().state(), SyncState::readOnlyMode({refused}));
    EXPECT_FALSE(locker->syncStateHandler().isSyncing());
    EXPECT_EQ(handler->cloudLockersSyncState(), SyncState::failed());
    // The browser's list of the presented locker's failing files.
    EXPECT_EQ(store->failedFileResults(), std::vector<CXCoreSyncFileResult>{refused});

    // The next run succeeds: the locker is synced again.
    runner->result = CXCoreSyncResult(true, {}, {fine});
    runOnce();
    EXPECT_EQ(locker->syncStateHandler().state(), SyncState::Case::synced);
    EXPECT_EQ(handler->cloudLockersSyncState(), SyncState::Case::synced);
}

TEST_F(SyncStateOverTheLocker, TheDeletionPanelsRemovalForgetsTheLockersEntries) {
    // The run fails as a whole, with an error and no file results. It must still leave one entry
    // in the store, or the deletion below would have nothing to forget.
    runner->result = CXCoreSyncResult(false, CXCoreError::tokenNotFound(), {});
    runOnce();
    ASSERT_EQ(store->lockersMetadataDefaults().size(), 1u);
    // The deletion gets the same store the locker syncs into. The observable step answers with a
    // unit at once, so it can neither fail nor delay the deletion.
    const auto model = std::make_shared<LockerDeletionViewModel>(
        LockerDeletionViewModel::Collaborators{
            store, items, std::make_shared<BackgroundItemRemoval>(),
            [](const QString&, const QUrl&) { return rx::Observable<rx::Unit>::just(rx::Unit()); },
            [](const CommonError&) {}, &log.logger()},
        locker, false);
    // Has to be set before deleteLocker, which is what leads to the removal from the list.
    model->onDelete = removeDeletedLockerFromList(handler, [](const TrackableEvent&) {});
    bool deleted = false;
    // The flag is set when no error comes back, so a failed deletion shows as a wait that runs
    // out.
    model->deleteLocker([&](const std::optional<CommonError>& error) { deleted = !error; });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return deleted; }));
    EXPECT_TRUE(store->lockersMetadataDefaults().empty());
    EXPECT_TRUE(store->lockerSyncMetadataRam().empty());
    // Lets work still queued on the main loop finish before a second store reads what is stored.
    dispatch::testing::drainMainQueue();
    // The stored list went too, so a new store of the user knows nothing of the locker.
    EXPECT_TRUE(LockerSyncMetadataStorage::create(userId, key, {gate, settings, {}, &log.logger()})
                    ->lockersMetadataDefaults()
                    .empty());
}

}  // namespace
}  // namespace lockerstest
