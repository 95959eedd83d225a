/*
 * Runs the rename flow on a mounted locker, with the real list and a closure in place of the
 * core's rename. The flow unmounts the volume, moves the folder, calls the core and then lets the
 * list present the locker at its new path. The closure records what the disk and the volume looked
 * like when it was called, which proves the order of these steps. The failure tests check that the
 * folder is back or still in its old place and that no success was reported.
 */
#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "common/CommonError.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/changes/LockerRenameFlow.h"
#include "lockers/changes/RenameLockerHandlerParams.h"
#include "lockers/testing/BusyChild.h"
#include "lockers/tests/changes/ChangesHarness.h"
#include "lockers/testing/Uuids.h"
#include "rx/DisposeBag.h"

namespace lockerstest {
namespace {

using cofferix::CommonError;
using cofferix::EventAction;
using cofferix::LockerRenameFlow;
using cofferix::LockerState;
using cofferix::LockerType;

// Completes at once and counts the passes, so that a test can tell whether the flow asked for one
// after the rename.
class CountingReconciler final : public cofferix::CloudLockersListReconcilerPort {
public:
    rx::Observable<rx::Unit> reconcileObservable() override {
        ++passes;
        return rx::Observable<rx::Unit>::just(rx::Unit());
    }
    int passes = 0;
};

// A presented, mounted local locker "Taxes.locker" and the flow over the real list; the core's
// rename is the test's.
class LockerRename : public LockerChangesTest {
protected:
    void SetUp() override {
        LockerChangesTest::SetUp();
        if (scratch.empty()) {
            return;
        }
        renamed = QUrl::fromLocalFile(QString::fromStdString(scratch) +
                                      QStringLiteral("/Taxes 2024.locker"));
        presentTaxes();
        ASSERT_TRUE(locker);
        flow = std::make_shared<LockerRenameFlow>(LockerRenameFlow::Collaborators{
            reconciler, [this](const cofferix::TrackableEvent& event) { events.push_back(event); },
            &log.logger()});
        // Connects the flow to the handler whose list it has to keep in step with the moved
        // folder.
        flow->attach(handler);
        events.clear();
    }

    // Chops the 7 characters of .locker to get the new name: "Taxes 2024.locker" gives "Taxes
    // 2024".
    cofferix::RenameLockerHandlerParams params(const QUrl& to) const {
        return {{folder, to, {}}, locker, to.fileName().chopped(7)};
    }

    // The core's rename: what the disk and the volume were like when it ran, then `result`.
    std::function<rx::Observable<rx::Unit>()> core(rx::Observable<rx::Unit> result) {
        // The returned closure takes its snapshot when the flow calls it, not when the test builds
        // it. The folder counts as moved only if it is at the new path and gone from the old one,
        // so a copy would not pass.
        return [this, result] {
            ++coreCalls;
            coreSawMoved = QFileInfo::exists(renamed.toLocalFile()) &&
                           !QFileInfo::exists(folder.toLocalFile());
            coreSawUnmounted =
                locker->state() == LockerState::unmounted && volumesBelowScratch().empty();
            return result;
        };
    }

    // Runs the flow to its first value or error.
    void run(const cofferix::RenameLockerHandlerParams& request,
             std::function<rx::Observable<rx::Unit>()> coreRename) {
        bag.insert(flow->renameLocker(request.request(), std::move(coreRename))
                       .subscribe([this](const rx::Unit&) { ++done; },
                                  [this](const rx::Error& e) { error = e; },
                                  [this] { ++completions; }));
        // A failure here returns only from this helper. The tests therefore check `error`
        // themselves right after the call.
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done > 0 || error; }));
    }

    // The locker at `where` presented and mounted again.
    bool presentedAt(const QUrl& where) {
        // The locker comes back asynchronously after the flow has delivered its result, so this
        // waits for the path and the mounted state together.
        return dispatch::testing::runMainUntil([&] {
            const LockerPtr& presented = handler->currentlyPresentedLocker();
            return presented && presented->containerURL() == where &&
                   presented->state() == LockerState::mounted;
        });
    }

    QUrl renamed;
    std::shared_ptr<CountingReconciler> reconciler = std::make_shared<CountingReconciler>();
    std::shared_ptr<LockerRenameFlow> flow;
    rx::DisposeBag bag;
    int coreCalls = 0;
    bool coreSawMoved = false;
    bool coreSawUnmounted = false;
    int done = 0;
    int completions = 0;
    // Empty until the stream fails, which is why it can serve as a condition in the wait and in
    // the checks.
    rx::Error error;
};

TEST_F(LockerRename, ABusyVolumeIsUnmountedByForceThenTheFolderMovesThenTheCoreRenames) {
    // The child keeps the mounted volume in use, so an ordinary unmount would be refused. It has
    // to be running before the flow starts and stay alive until the rename is over.
    BusyChild busy;
    ASSERT_TRUE(busy.start(locker->mountedPath().toStdString()));
    run(params(renamed), core(rx::Observable<rx::Unit>::just(rx::Unit())));
    ASSERT_FALSE(error);
    // One value, then the end: a caller's subscription does not outlive the rename.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(coreCalls, 1);
    EXPECT_TRUE(coreSawMoved);
    EXPECT_TRUE(coreSawUnmounted);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().action, EventAction::renameLockerSuccess);
    EXPECT_EQ(events.front().category, cofferix::EventCategory::fileManagement);
    EXPECT_EQ(reconciler->passes, 1);
    ASSERT_TRUE(presentedAt(renamed));
    EXPECT_EQ(listedNames(), std::vector<QString>{QStringLiteral("Taxes 2024.locker")});
}

TEST_F(LockerRename, AFailedMoveRenamesNothingInTheCore) {
    // The folder "missing" does not exist, so the move fails after the request itself has been
    // accepted.
    const QUrl nowhere = QUrl::fromLocalFile(QString::fromStdString(scratch) +
                                             QStringLiteral("/missing/Taxes 2024.locker"));
    run(params(nowhere), core(rx::Observable<rx::Unit>::just(rx::Unit())));
    ASSERT_TRUE(error);
    EXPECT_EQ(coreCalls, 0);
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_TRUE(events.empty());
    // Whatever the flow did to the volume before the move failed, the locker has to end up mounted
    // at its old path.
    EXPECT_TRUE(presentedAt(folder));
}

TEST_F(LockerRename, ACoreFailureMovesTheFolderBack) {
    // A read-only share's rename, as the core refuses it.
    run(params(renamed), core(rx::Observable<rx::Unit>::error(std::make_exception_ptr(
                             CommonError::custom(QStringLiteral("refused"), 702036)))));
    ASSERT_TRUE(error);
    EXPECT_EQ(coreCalls, 1);
    // The folder had been moved when the core refused, so finding it at the old path below means
    // it was moved back.
    EXPECT_TRUE(coreSawMoved);
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(renamed.toLocalFile()));
    EXPECT_TRUE(events.empty());
    // No pass after a failure, since the core's list has not changed.
    EXPECT_EQ(reconciler->passes, 0);
    EXPECT_TRUE(presentedAt(folder));
}

TEST_F(LockerRename, AnExistingTargetIsRefusedAndNothingMoves) {
    // The target is an empty folder on purpose: a plain POSIX rename would silently replace an
    // empty directory.
    ASSERT_TRUE(QDir().mkpath(renamed.toLocalFile()));
    run(params(renamed), core(rx::Observable<rx::Unit>::just(rx::Unit())));
    ASSERT_TRUE(error);
    EXPECT_EQ(coreCalls, 0);
    EXPECT_TRUE(QDir(renamed.toLocalFile()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile() + QStringLiteral("/encrypted")));
    // Checked without waiting: the refusal comes before the volume is touched, so there is nothing
    // to mount again.
    EXPECT_EQ(locker->state(), LockerState::mounted);
}

TEST_F(LockerRename, TheMoveNeverReplacesWhatAppearedAtTheTarget) {
    ASSERT_TRUE(QDir().mkpath(renamed.toLocalFile()));
    // Calls the move directly, past the flow's earlier check, as if the target had appeared in
    // between. A result that converts to true is an error, so this line expects the move to fail.
    EXPECT_TRUE(LockerRenameFlow::moveFolder(folder, renamed));
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_TRUE(QDir(renamed.toLocalFile()).isEmpty());
}

TEST_F(LockerRename, AReleasedFlowCallsNothing) {
    const auto stream = flow->renameLocker(params(renamed).request(),
                                           core(rx::Observable<rx::Unit>::just(rx::Unit())));
    // Released after the stream is made but before it is subscribed to. The stream must not keep
    // the flow alive, or the rename would still run.
    flow.reset();
    bag.insert(stream.subscribe([this](const rx::Unit&) { ++done; },
                                [this](const rx::Error& e) { error = e; }));
    // Neither a value nor an error is expected, so there is nothing to wait for; draining gives
    // any queued work its chance to run.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(coreCalls, 0);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(error);
    EXPECT_EQ(locker->state(), LockerState::mounted);
}

}  // namespace
}  // namespace lockerstest
