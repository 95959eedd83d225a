// The reconciler against a real journal on a locker folder (ext4 and a mounted locker) and a sync
// context built from the emulator.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "context/LockerData.h"
#include "cxfs/FileInfo.h"
#include "reconciler/Reconciler.h"
#include "support/LockerFolder.h"
#include "support/SyncUser.h"
#include "sync/CxSyncException.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "sync/tasks/LocalTasks.h"
#include "sync/tasks/RemoteTasks.h"
#include "sync/tree_metadata/TreeMetadata.h"

namespace {

using cxcore::sync::LockerData;
using cxcore::sync::Reconciler;
using cxsync::test::Volume;

// Members are built in the order they are declared: m_locker calls createLocker() on m_user, so it
// must stay below it.
class ReconcilerTest : public testing::TestWithParam<Volume> {
protected:
    // Built on first use and then kept, so a test that calls it several times works on one
    // journal, one tree and one delayed journal.
    std::shared_ptr<LockerData> context() {
        if (!m_context) {
            m_context = std::make_shared<LockerData>(m_locker, m_folder.root(), m_user.account,
                                                     m_user.vaults, m_user.cloud);
        }
        return m_context;
    }
    // Makes a new random node id per call, so two calls with one path give two different nodes. A
    // test that compares ids has to keep the task.
    cxsync::RemoteTaskVariant remoteFolder(const std::string& path) const {
        return cxsync::UpdateRemoteTask::create(
            m_locker, cxsync::TreeMetadataNode::createDirectory(
                          cxfs::RelativePath(path), cxuuid::NodeID(cxuuid::makeUuidV4()), 100,
                          false));
    }
    bool exists(const std::string& path) const {
        return std::filesystem::exists((m_folder / path).native());
    }

    cxsync::test::LockerFolder m_folder{GetParam()};
    synctest::SyncUser m_user;
    cxuuid::LockerID m_locker = m_user.createLocker(synctest::rootOnlyTree());
    std::shared_ptr<LockerData> m_context;
    std::shared_ptr<Reconciler> m_reconciler = Reconciler::create();
};

TEST_P(ReconcilerTest, PersistsARemoteFolderToTheLockerFolderAndTheJournal) {
    const auto journal = context()->getJournal();
    const auto task = remoteFolder("docs");
    // True means that no rerun is needed; the scheduler turns a false into a cleared
    // syncCompleted.
    EXPECT_TRUE(m_reconciler->persistToFilesystem(m_folder.root(), task, false, journal));
    EXPECT_TRUE(cxfs::FileInfo::fromPath(m_folder / "docs").isDirectory());
    const auto stored = journal->get_file_record(cxfs::RelativePath("docs"));
    ASSERT_TRUE(stored);
    // Index 0 is the alternative for remote updates. If the order of the alternatives changed,
    // std::get would no longer match what remoteFolder() puts in.
    EXPECT_EQ(stored->node_id, std::get<0>(task)->nodeId());
}

TEST_P(ReconcilerTest, PublishesALocalFolderIntoTheTreeAndTheDelayedJournal) {
    // The folder has to be on disk before the task is built, because the task takes its FileInfo
    // from there.
    m_folder.makeDirectory("photos");
    const auto task = cxsync::AddLocalTask::create(
        m_locker, m_folder.root(), cxfs::FileInfo::fromPath(m_folder / "photos"), std::nullopt,
        std::nullopt);
    const auto data = context();
    EXPECT_TRUE(m_reconciler->persistToTreeMetaData(task, data));
    const auto node = data->getSyncTree()->find(cxfs::RelativePath("photos"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->id, task->nodeId());
    // Read back without commitDelayedChanges(): the record must already be visible here, while a
    // rollback could still take it away.
    EXPECT_TRUE(data->getJournal()->get_file_record(task->nodeId()));
}

TEST_P(ReconcilerTest, RevertsALocalRemovalOfARecordedFolder) {
    const auto data = context();
    const auto id = cxuuid::NodeID(cxuuid::makeUuidV4());
    // The record exists in the journal alone. No folder "kept" is made on disk, and that absence
    // is the local removal to be reverted.
    const cxsync::journal::FileRecord recorded(cxfs::RelativePath("kept"), id, cxsync::FileSize(0),
                                               cxsync::LocalFileId(12345), 100,
                                               cxsync::NodeType::directory, std::nullopt,
                                               std::nullopt);
    data->getJournal()->set_file_record(recorded);
    const auto task = cxsync::RemoveLocalTask::create(m_locker, recorded);
    m_reconciler->handleMissingWritePermission(m_folder.root(), task, data);
    EXPECT_TRUE(exists("kept"));
}

TEST_P(ReconcilerTest, AFailingStepThrowsThroughAndReleasesTheLock) {
    const auto journal = context()->getJournal();
    // The parent folder is not recorded in the journal.
    EXPECT_THROW(m_reconciler->persistToFilesystem(m_folder.root(), remoteFolder("missing/inner"),
                                                   false, journal),
                 cxsync::CxSyncException);
    // Goes through the same reconciler as the failed call, so a lock left held by the exception
    // could block it here.
    EXPECT_TRUE(m_reconciler->persistToFilesystem(m_folder.root(), remoteFolder("next"), false,
                                                  journal));
}

// Counts writers inside the journal at once while each pauses in its write.
class OverlapJournal : public cxsync::journal::Journal {
public:
    using Journal::Journal;
    // Raises m_most to the highest number of writers seen inside together. A failed exchange
    // reloads seen, so the loop ends once the stored peak is at least now. Two overlapping writers
    // would get 1 and 2 and leave a peak of 2.
    void set_file_record(const cxsync::journal::FileRecord& record) override {
        const int now = ++m_inside;
        int seen = m_most.load();
        while (now > seen && !m_most.compare_exchange_weak(seen, now)) {
        }
        ++m_entered;
        // Gives the other thread every chance to come in while this one is inside.
        for (int i = 0; i < 50 && m_entered.load() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Journal::set_file_record(record);
        --m_inside;
    }
    std::atomic<int> m_inside{0};
    std::atomic<int> m_most{0};
    // Never counted down, unlike m_inside, so it still tells after the joins how many writes there
    // were.
    std::atomic<int> m_entered{0};
};

TEST_P(ReconcilerTest, TwoThreadsPersistOneAfterTheOther) {
    // Called for its effect: it fills m_context, which the next statement dereferences.
    context();
    // A second journal object on the path of the context's own journal. Passed as a Journal, it
    // still gets its override called, since set_file_record() is virtual.
    const auto journal = std::make_shared<OverlapJournal>(
        m_context->getJournal()->path(), m_locker);
    std::atomic<bool> go{false};
    const auto run = [&](const std::string& name) {
        // Both threads spin here until the flag is set, so neither gets a head start from being
        // created first.
        while (!go.load()) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(m_reconciler->persistToFilesystem(m_folder.root(), remoteFolder(name), false,
                                                      journal));
    };
    std::thread first(run, "one");
    std::thread second(run, "two");
    go = true;
    // The lambda holds references to locals of this test, so both threads must end before these go
    // out of scope and before the counters are read.
    first.join();
    second.join();
    // Two entries prove that both threads came through the override; only then does a peak of 1
    // show that they took turns.
    EXPECT_EQ(journal->m_entered.load(), 2);
    EXPECT_EQ(journal->m_most.load(), 1);
    EXPECT_TRUE(exists("one"));
    EXPECT_TRUE(exists("two"));
}

// Runs each test above once per volume; the value reaches LockerFolder through GetParam().
INSTANTIATE_TEST_SUITE_P(Volumes, ReconcilerTest, testing::Values(Volume::Ext4, Volume::Mounted),
                         cxsync::test::volumeName);

}  // namespace
