// The order and failure handling of the scheduler, with the real persistence steps and transfers
// against the emulator, on a real journal in a locker folder of either volume.
#include <gtest/gtest.h>

#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFixture.h"
#include "support/LogCapture.h"
#include "sync/CxSyncException.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "sync/tree_metadata/TreeMetadata.h"

namespace cxcore::sync::test {
namespace {

using Strings = std::vector<std::string>;

class SchedulerTest : public SchedulerFixture {
protected:
    // As a sync runs it: the local phase's journal writes are kept once the tree step is done.
    TaskResults run(const std::vector<cxsync::RemoteTaskVariant>& remote,
                    const std::vector<cxsync::LocalTaskVariant>& local, bool completed = true) {
        // Uses what context() made, so a test must call that first. The scheduler is new for each
        // run, while context and recorders stay.
        const auto scheduler = Scheduler::create(m_reconciler, m_context, m_transaction);
        scheduler->addTasks(remote);
        scheduler->addTasks(local);
        auto results = scheduler->perform(completed);
        m_context->getDelayedJournal()->commitDelayedChanges();
        return results;
    }
    bool inTree(const std::string& path) const {
        return m_context->getSyncTree()->find(cxfs::RelativePath(path)).has_value();
    }
    // Counts requests for upload addresses. Objects seeded by remoteFile() do not show up here, as
    // the ordering test's count of one confirms.
    std::size_t uploads() const { return m_user.requests("/v1/urls/uploads").size(); }

    static Strings paths(const std::vector<TaskVariant>& tasks) {
        Strings out;
        for (const auto& task : tasks) {
            // Two visits are needed: the outer one picks the local or remote side, the inner one
            // the task pointer within it.
            out.push_back(std::visit(
                [](const auto& side) {
                    return std::visit([](const auto& held) { return held->path().utf8(); }, side);
                },
                task));
        }
        return out;
    }
    // Keeps the order of the errors, which lets tests compare the order of failures as well as the
    // paths.
    static Strings failedPaths(const TaskResults& results) {
        std::vector<TaskVariant> tasks;
        for (const auto& error : results.errors) {
            tasks.push_back(error.task);
        }
        return paths(tasks);
    }
};

TEST_P(SchedulerTest, EmptyListsDoNothingAndKeepTheFlag) {
    context();
    for (const bool completed : {false, true}) {
        const auto results = run({}, {}, completed);
        EXPECT_TRUE(results.completed.empty());
        EXPECT_TRUE(results.errors.empty());
        EXPECT_EQ(results.syncCompleted, completed);
    }
    // No step may have been called in either of the two runs, since both write to the same log.
    EXPECT_TRUE(m_log.empty());
}

TEST_P(SchedulerTest, RemoteBeforeLocalDirectoriesParentFirstThenFilesThenRemovals) {
    context();
    // The lists are jumbled on purpose: "a/b" comes before its parent "a", and both removals come
    // before or between other tasks. Persisting "a/b" first would fail, as its parent would not be
    // in the journal yet.
    const auto results = run({remoteFile("f"), remoteFolder("a/b"), remoteRemoval("gone"),
                              remoteFolder("a"), remoteFolder("a/b/c")},
                             {localRemoval("old"), localFile("l.txt", "local content"),
                              localFolder("ld/x"), localFolder("ld")});

    // A remote file is persisted and then pulled, while a local file is pushed and then published,
    // so the tree does not name content that has not been uploaded.
    EXPECT_EQ(m_log, (Strings{"fs:a", "fs:a/b", "fs:a/b/c", "fs:f", "pull:f", "fs:gone", "tree:ld",
                              "tree:ld/x", "push:l.txt", "tree:l.txt", "tree:old"}));
    // Nine tasks against eleven log entries: "f" and "l.txt" take two steps each but complete
    // once.
    EXPECT_EQ(paths(results.completed),
              (Strings{"a", "a/b", "a/b/c", "f", "gone", "ld", "ld/x", "l.txt", "old"}));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(results.errors.empty()) << results.errors.front().error.message;
    EXPECT_TRUE(results.syncCompleted);
    // What the steps did for real.
    EXPECT_TRUE(exists("a/b/c"));
    EXPECT_TRUE(exists("f"));
    EXPECT_FALSE(exists("gone"));
    EXPECT_TRUE(inTree("ld/x"));
    EXPECT_TRUE(inTree("l.txt"));
    EXPECT_FALSE(inTree("old"));
    EXPECT_EQ(uploads(), 1u);
    // The removal reaches the journal through the delayed changes, which run() has committed by
    // now.
    EXPECT_FALSE(m_context->getJournal()->get_file_record(cxfs::RelativePath("old")));
}

TEST_P(SchedulerTest, AFailedLocalPushIsRecordedNotPersistedAndWithholdsLocalRemovals) {
    context();
    cxtest::LogCapture log({"sync"});
    // Set after context(), which would otherwise replace the transaction and lose the set.
    m_transaction->failOn = {"bad.txt"};
    const auto results =
        run({remoteRemoval("gone")},
            {localRemoval("old"), localFile("bad.txt", "refused"), localFile("good.txt", "fine")});

    // After the refused push there is no "tree:bad.txt" and, at the end, no "tree:old". The next
    // file still goes through, and the remote removal ran before the failure.
    EXPECT_EQ(m_log, (Strings{"fs:gone", "push:bad.txt", "push:good.txt", "tree:good.txt"}));
    EXPECT_EQ(failedPaths(results), Strings{"bad.txt"});
    // The code is 400000 plus the number of the exception's error type.
    EXPECT_EQ(results.errors[0].error.code,
              400000 + static_cast<int>(cxsync::SyncErrorType::cxSyncUnexpectedParent));
    EXPECT_EQ(paths(results.completed), (Strings{"gone", "good.txt"}));
    EXPECT_TRUE(inTree("old"));
    EXPECT_FALSE(inTree("bad.txt"));
    // Errors do not clear this flag; a step that asks for a rerun does.
    EXPECT_TRUE(results.syncCompleted);
    EXPECT_NE(log.text().find("local remove operations will be skipped, because '1' local tasks "
                              "failed"),
              std::string::npos);
}

TEST_P(SchedulerTest, OneFailureDoesNotStopTheNextAndRemoteFailuresWithholdNothing) {
    context();
    // Covers both kinds of task in the persistence step, a folder and a file; the transaction
    // below adds a failure in the step after it.
    m_reconciler->failOn = {"broken", "rf"};
    m_transaction->failOn = {"pf"};
    const auto results =
        run({remoteFolder("broken"), remoteFolder("fine"), remoteFile("rf"), remoteFile("pf")},
            {localRemoval("old")});

    // A file whose persistence failed is not pulled; one whose pull failed was persisted.
    EXPECT_EQ(m_log, (Strings{"fs:broken", "fs:fine", "fs:rf", "fs:pf", "pull:pf", "tree:old"}));
    EXPECT_EQ(failedPaths(results), (Strings{"broken", "rf", "pf"}));
    EXPECT_EQ(paths(results.completed), (Strings{"fine", "old"}));
    // The task is listed as failed, yet its record stays, because persistence came before the
    // refused pull.
    EXPECT_TRUE(m_context->getJournal()->get_file_record(cxfs::RelativePath("pf")));
    EXPECT_FALSE(inTree("old"));
}

TEST_P(SchedulerTest, AForeignExceptionBecomesCodeZeroWithItsText) {
    context();
    cxtest::LogCapture log({"utils"});
    m_transaction->failForeignOn = {"odd.txt"};
    const auto results = run({}, {localFile("odd.txt", "x"), localRemoval("old")});
    ASSERT_EQ(failedPaths(results), Strings{"odd.txt"});
    // An exception without a core error type has no number to report, so its text is what
    // identifies it.
    EXPECT_EQ(results.errors[0].error.code, 0);
    EXPECT_EQ(results.errors[0].error.message, "push broke for odd.txt");
    EXPECT_NE(log.text().find("Unexpected exception: 'push broke for odd.txt'"), std::string::npos);
    // A local failure all the same: the removal waits.
    EXPECT_TRUE(inTree("old"));
}

TEST_P(SchedulerTest, AStepAskingForARerunCompletesTheTaskAndClearsTheFlag) {
    context();
    cxtest::LogCapture log({"sync"});
    // The folder is really persisted; just the returned true is turned into false.
    m_reconciler->rerunOn = {"again"};
    const auto remote = remoteFolder("again");
    const auto results = run({remote}, {localFolder("also")});
    EXPECT_EQ(paths(results.completed), (Strings{"again", "also"}));
    EXPECT_TRUE(results.errors.empty());
    // run() passed true, so the scheduler itself has cleared the flag. The local phase was still
    // carried out.
    EXPECT_FALSE(results.syncCompleted);
    // The id is random, so the expected log text has to be built from the task.
    const auto node = std::get<cxsync::UpdateRemoteTaskPtr>(remote)->nodeId().toString();
    EXPECT_NE(log.text().find("Failed to persist to filesystem. Sync needs to be rerun. 'node " +
                              node + "'"),
              std::string::npos)
        << node;
}

TEST_P(SchedulerTest, AReadOnlyLockerPushesNothingAndRevertsEveryLocalChange) {
    context(ShareRole::readonly);
    const auto results = run({remoteFolder("shared")}, {localRemoval("old")});
    // The local removal goes to the revert step, and no "tree:" entry appears for it.
    EXPECT_EQ(m_log, (Strings{"fs:shared", "revert:old"}));
    // One entry, as just the remote folder went through persistToFilesystem(), and true because of
    // the role.
    EXPECT_EQ(m_reconciler->readOnlyFlags, std::vector<bool>{true});
    EXPECT_TRUE(results.errors.empty());
    // The removed folder is back and still published.
    EXPECT_TRUE(exists("old"));
    EXPECT_TRUE(inTree("old"));
}

TEST_P(SchedulerTest, AReadOnlyLockerRefusesANewFileAndKeepsIt) {
    context(ShareRole::readonly);
    const auto results = run({}, {localFile("mine.txt", "the user's"), localRemoval("old")});
    // No failure was set up here: the real step refuses the file. That counts as a local failure,
    // so the removal is withheld and "revert:old" is absent.
    EXPECT_EQ(m_log, (Strings{"revert:mine.txt"}));
    EXPECT_EQ(failedPaths(results), Strings{"mine.txt"});
    EXPECT_EQ(results.errors[0].error.code,
              400000 + static_cast<int>(cxsync::SyncErrorType::cxSyncNoWritePermission));
    EXPECT_TRUE(exists("mine.txt"));
    EXPECT_EQ(uploads(), 0u);
}

TEST_P(SchedulerTest, AnOwnerOrUserLockerTellsPersistenceItMayWrite) {
    for (const auto role : {ShareRole::owner, ShareRole::user}) {
        // context() does not empty the log, so it is done here for each role.
        m_log.clear();
        context(role);
        // The locker and the folder on disk outlive the round, so each role gets a path of its
        // own.
        run({remoteFolder(role == ShareRole::owner ? "o" : "u")}, {});
        // Each round has a new reconciler, which is why one flag is expected and not two.
        EXPECT_EQ(m_reconciler->readOnlyFlags, std::vector<bool>{false});
    }
}

// The local phase's journal writes wait for the caller: rolled back, the journal is as before.
TEST_P(SchedulerTest, TheLocalPhaseIsHeldInTheDelayedJournalUntilTheCallerDecides) {
    context();
    // Does not use run(), because that would commit the delayed changes before they could be
    // rolled back.
    const auto scheduler = Scheduler::create(m_reconciler, m_context, m_transaction);
    // The vector type is spelled out to choose between the remote and the local overload of
    // addTasks().
    scheduler->addTasks(std::vector<cxsync::RemoteTaskVariant>{remoteFolder("r")});
    scheduler->addTasks(
        std::vector<cxsync::LocalTaskVariant>{localFolder("l"), localRemoval("old")});
    const auto results = scheduler->perform(true);
    EXPECT_TRUE(results.errors.empty());
    m_context->getDelayedJournal()->rollbackDelayedChanges();
    const auto journal = m_context->getJournal();
    // Remote tasks write to the journal directly, so "r" survives the rollback, while the new
    // record of "l" is dropped and the removed one of "old" is back.
    EXPECT_TRUE(journal->get_file_record(cxfs::RelativePath("r")));
    EXPECT_FALSE(journal->get_file_record(cxfs::RelativePath("l")));
    EXPECT_TRUE(journal->get_file_record(cxfs::RelativePath("old")));
}

// Each test runs on both volumes, so the expected order and results must not depend on the file
// system beneath.
INSTANTIATE_TEST_SUITE_P(Volumes, SchedulerTest, testing::Values(Volume::Ext4, Volume::Mounted),
                         cxsync::test::volumeName);

}  // namespace
}  // namespace cxcore::sync::test
