// Progress of a sync's file transfers as the application's listener hears it: per task kind, and
// through a real scheduler run with real pushes to the emulator.
#include <gtest/gtest.h>

#include <mutex>

#include "cxcrypto/Hash.h"
#include "progress/ProgressSubscriber.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFixture.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/tasks/LocalTasks.h"
#include "sync/tasks/RemoteTasks.h"

namespace cxcore::sync::test {
namespace {

struct Heard {
    bool complete;
    std::string path;
    std::string nodeId;
    std::int64_t size;
    double percent;
    ActionType action;
};

class RecordingListener : public ProgressListener {
public:
    void onComplete(ProgressReport report) override { add(true, report); }
    void onProgress(std::int32_t) override {}
    void onReport(ProgressReport report) override { add(false, report); }

    std::vector<Heard> heard() const {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    void add(bool complete, const ProgressReport& report) {
        std::lock_guard lock(m_mutex);
        m_heard.push_back(Heard{complete, report.path, report.nodeId, report.fileSizeBytes,
                                report.progressPercent, report.action});
    }

    mutable std::mutex m_mutex;
    std::vector<Heard> m_heard;
};

const cxuuid::LockerID kLocker(cxuuid::makeUuidV4());

cxsync::journal::FileRecord record(const std::string& path, cxsync::NodeType type,
                                   std::uint64_t size) {
    const auto id = cxuuid::NodeID(cxuuid::makeUuidV4());
    return cxsync::journal::FileRecord(cxfs::RelativePath(path), id, cxsync::FileSize(size),
                                       cxsync::LocalFileId(5), 100, type, std::nullopt,
                                       std::nullopt);
}

// As a transfer ends.
void complete(const std::shared_ptr<cxutil::Progress>& progress) {
    progress->init(1);
    progress->finish();
}

std::shared_ptr<cxutil::Progress> progressOf(const cxsync::RemoteTaskVariant& task) {
    return std::visit([](const auto& held) { return held->progress; }, task);
}

TEST(ProgressSubscriberTest, EveryRemoteFileKindReportsOnceWithItsActionPathIdAndSize) {
    const auto listener = std::make_shared<RecordingListener>();
    const auto subscriber = ProgressSubscriber::create(listener);
    const auto node = synctest::fileNode("in/a.bin", cxsync::RemoteUrl(cxuuid::CloudFileID(cxuuid::makeUuidV4())), 100,
                                         "twelve bytes");
    const std::vector<cxsync::RemoteTaskVariant> tasks{
        cxsync::UpdateRemoteTask::create(kLocker, node),
        cxsync::RemoveRemoteTask::create(kLocker, record("gone.bin", cxsync::NodeType::file, 42)),
        cxsync::UpdateRemoteTask::create(
            kLocker, cxsync::TreeMetadataNode::createDirectory(
                         cxfs::RelativePath("dir"), cxuuid::NodeID(cxuuid::makeUuidV4()), 1, false)),
        cxsync::RemoveRemoteTask::create(kLocker, record("olddir", cxsync::NodeType::directory, 0))};
    subscriber->subscribeProgressListeners(tasks);
    for (const auto& task : tasks) {
        complete(progressOf(task));
    }

    const auto heard = listener->heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].complete);
    EXPECT_EQ(heard[0].path, "in/a.bin");
    EXPECT_EQ(heard[0].nodeId, node.id.toString());
    EXPECT_EQ(heard[0].size, 12);
    EXPECT_EQ(heard[0].percent, 100.0);
    EXPECT_EQ(heard[0].action, ActionType::UpdateRemoteTask);
    EXPECT_EQ(heard[1].path, "gone.bin");
    EXPECT_EQ(heard[1].size, 42);
    EXPECT_EQ(heard[1].action, ActionType::RemoveRemoteTask);
}

TEST(ProgressSubscriberTest, AProgressNeverAdvancedReportsNothing) {
    const auto listener = std::make_shared<RecordingListener>();
    {
        const auto subscriber = ProgressSubscriber::create(listener);
        subscriber->subscribeProgressListeners(std::vector<cxsync::LocalTaskVariant>{
            cxsync::RemoveLocalTask::create(kLocker, record("f", cxsync::NodeType::file, 3))});
    }
    EXPECT_TRUE(listener->heard().empty());
}

class ProgressSubscriberSyncTest : public SchedulerFixture {
protected:
    std::shared_ptr<RecordingListener> m_listener = std::make_shared<RecordingListener>();
};

TEST_P(ProgressSubscriberSyncTest, EveryLocalKindReportsWithItsAction) {
    context();
    m_folder.writeFile("edited.txt", "new text");
    const auto edited = cxsync::ModifyLocalTask::create(
        m_locker, m_folder.root(), cxfs::FileInfo::fromPath(m_folder / "edited.txt"),
        std::nullopt, record("edited.txt", cxsync::NodeType::file, 3), std::nullopt);
    const auto added = std::get<cxsync::AddLocalTaskPtr>(localFile("added.txt", "four"));
    const auto removed =
        cxsync::RemoveLocalTask::create(m_locker, record("removed.txt", cxsync::NodeType::file, 9));
    const auto folder = std::get<cxsync::AddLocalTaskPtr>(localFolder("folder"));
    ProgressSubscriber(m_listener).subscribeProgressListeners(
        std::vector<cxsync::LocalTaskVariant>{edited, added, removed, folder});
    for (const auto& progress :
         {edited->progress, added->progress, removed->progress, folder->progress}) {
        complete(progress);
    }
    const auto heard = m_listener->heard();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].action, ActionType::ModifyLocalTask);
    EXPECT_EQ(heard[0].size, 8);
    EXPECT_EQ(heard[1].action, ActionType::AddLocalTask);
    EXPECT_EQ(heard[1].nodeId, added->nodeId().toString());
    EXPECT_EQ(heard[1].size, 4);
    EXPECT_EQ(heard[2].action, ActionType::RemoveLocalTask);
    EXPECT_EQ(heard[2].path, "removed.txt");
    EXPECT_EQ(heard[2].size, 9);
}

TEST_P(ProgressSubscriberSyncTest, AnUploadReportsItsCompletionAndAFolderNothing) {
    context();
    const std::vector<cxsync::RemoteTaskVariant> remote{remoteFolder("remote-folder")};
    const std::vector<cxsync::LocalTaskVariant> local{localFolder("empty"),
                                                      localFile("report.txt", "upload me")};
    const auto subscriber = ProgressSubscriber::create(m_listener);
    subscriber->subscribeProgressListeners(remote);
    subscriber->subscribeProgressListeners(local);
    const auto scheduler = Scheduler::create(m_reconciler, m_context, m_transaction);
    scheduler->addTasks(remote);
    scheduler->addTasks(local);
    const auto results = scheduler->perform(true);
    m_context->getDelayedJournal()->commitDelayedChanges();
    ASSERT_TRUE(results.errors.empty()) << results.errors.front().error.message;

    std::vector<Heard> completions;
    for (const auto& heard : m_listener->heard()) {
        EXPECT_EQ(heard.path, "report.txt");
        if (heard.complete) {
            completions.push_back(heard);
        }
    }
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].action, ActionType::AddLocalTask);
    EXPECT_EQ(completions[0].size, 9);
    EXPECT_EQ(completions[0].percent, 100.0);
}

TEST_P(ProgressSubscriberSyncTest, ASyncOfANewEmptyFolderReportsNothing) {
    context();
    const std::vector<cxsync::LocalTaskVariant> local{localFolder("only")};
    ProgressSubscriber::create(m_listener)->subscribeProgressListeners(local);
    const auto scheduler = Scheduler::create(m_reconciler, m_context, m_transaction);
    scheduler->addTasks(local);
    EXPECT_TRUE(scheduler->perform(true).errors.empty());
    m_context->getDelayedJournal()->commitDelayedChanges();
    EXPECT_TRUE(m_listener->heard().empty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, ProgressSubscriberSyncTest,
                         testing::Values(Volume::Ext4, Volume::Mounted), cxsync::test::volumeName);

}  // namespace
}  // namespace cxcore::sync::test
