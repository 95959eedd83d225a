// A process killed in the middle of persisting a remote item or of making a placeholder leaves
// the journal and the locker folder in a state the next sync can take as it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "JournalFixture.h"
#include "SyncedItems.h"
#include "cxcrypto/Hash.h"
#include "cxfs/FilesystemException.h"
#include "support/LockerFolder.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/persist_to_filesystem/PersistToFilesystem.h"

namespace cxsync::test {
namespace {

using Say = std::function<void(const std::string&)>;

// Stops its process for good in its `stallAt`-th record write, before that write: whatever the
// caller changed in the journal up to there is as far as the process gets.
class StallingJournal : public journal::Journal {
public:
    StallingJournal(const cxfs::AbsolutePath& file, int stallAt, Say say)
        : Journal(file, cxsync::test::lockerId()), m_stallAt(stallAt), m_say(std::move(say)) {}

    void set_file_record(const journal::FileRecord& record) override {
        if (++m_writes == m_stallAt) {
            m_say("stalled");
            for (;;) {
                ::pause();
            }
        }
        Journal::set_file_record(record);
    }

private:
    int m_stallAt;
    int m_writes = 0;
    Say m_say;
};

std::vector<std::string> everyRecord(const journal::Journal& journal) {
    std::vector<std::string> texts;
    for (const auto& record : journal.get_file_records_below_path(cxfs::RelativePath())) {
        texts.push_back(record.toString());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

class KilledPersistenceTest : public SyncedFolderTest {
protected:
    // Persists `node` in a child stopped at each of its first `writes` record writes in turn and
    // killed there: each time the journal is as it was. Then persists it here, to the end.
    void killAtEveryWrite(const TreeMetadataNode& node, int writes) {
        const auto before = everyRecord(*m_journal);
        const auto file = m_journal->path();
        const auto root = m_folder.root();
        for (int stallAt = 1; stallAt <= writes; ++stallAt) {
            SCOPED_TRACE("killed at record write " + std::to_string(stallAt));
            m_journal.reset();  // one process at a time holds the journal
            LiveChild child([&](const Say& say) {
                try {
                    auto journal = std::make_shared<StallingJournal>(file, stallAt, say);
                    persistToFilesystem(root, UpdateRemoteTask::create(lockerId(), node), false,
                                        journal);
                    say("finished");
                } catch (const std::exception& e) {
                    say(e.what());
                }
            });
            std::string line;
            ASSERT_TRUE(child.readLine(line));
            ASSERT_EQ(line, "stalled");
            child.kill();
            m_journal = m_folder.openJournal(lockerId());
            EXPECT_EQ(everyRecord(*m_journal), before);
        }
        persistToFilesystem(root, UpdateRemoteTask::create(lockerId(), node), false, m_journal);
    }
};

TEST_P(KilledPersistenceTest, RemotelyMovedFileKeepsItsOldRecordUntilTheNewOneIsWritten) {
    const auto old = synced("a.txt", "content", 1);
    const auto node = TreeMetadataNode::createFile(cxfs::RelativePath("b.txt"), nodeId(1),
                                                   old.file_size, 1600000000, sha1Of("content"),
                                                   RemoteUrl(cloudId(1)), fileKey(1), false);
    killAtEveryWrite(node, 1);
    const auto record = m_journal->get_file_record(nodeId(1));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, node.path);
    EXPECT_FALSE(m_journal->get_file_record(old.path));
}

TEST_P(KilledPersistenceTest, RenamedFolderMovesItsRecordsAllOrNone) {
    syncedDirectory("old", 1);
    synced("old/a.txt", "a", 2);
    synced("old/b.txt", "b", 3);
    const auto node =
        TreeMetadataNode::createDirectory(cxfs::RelativePath("new"), nodeId(1), 1600000000, false);
    killAtEveryWrite(node, 3);
    EXPECT_EQ(m_journal->get_file_record(nodeId(1))->path, cxfs::RelativePath("new"));
    EXPECT_EQ(m_journal->get_file_record(nodeId(2))->path, cxfs::RelativePath("new/a.txt"));
    EXPECT_EQ(m_journal->get_file_record(nodeId(3))->path, cxfs::RelativePath("new/b.txt"));
    EXPECT_TRUE(m_journal->get_file_records_below_path(cxfs::RelativePath("old")).empty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, KilledPersistenceTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

// Placeholders made one after the other by a child that is killed after a varying number of
// them, so that kills land at every step of making one.
class KilledPlaceholderMakerTest : public LockerFolderTest {};

TEST_P(KilledPlaceholderMakerTest, NoFileAppearsWithoutItsAttribute) {
    constexpr int kKills = 40;
    constexpr int kPerChild = 1000;
    const auto root = m_folder.root();
    for (int kill = 0; kill < kKills; ++kill) {
        LiveChild child([&](const Say& say) {
            for (int n = kill * kPerChild;; ++n) {
                const auto node = TreeMetadataNode::createFile(
                    cxfs::RelativePath(fmt::format("p{}", n)), nodeId(n), FileSize(5000),
                    1600000000, sha1(n), RemoteUrl(cloudId(n)), fileKey(1), false);
                createOffloadFile(root, root / node.path, lockerId(), node,
                                  cxfs::PinState::Unspecified);
                say(std::to_string(n));
            }
        });
        std::string line;
        for (int made = 0; made <= kill % 7; ++made) {
            ASSERT_TRUE(child.readLine(line));
        }
        child.kill();
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root.native())) {
        if (entry.path().filename().string().starts_with(".")) {
            continue;  // the sync's own folder
        }
        ++files;
        const auto info = cxfs::FileInfo::fromPath(cxfs::AbsolutePath(entry.path().string()));
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(info.isOffloaded());
        ASSERT_TRUE(info.vexoId);
        EXPECT_EQ(info.size, FileSize(5000));
        EXPECT_EQ(info.modTime, 1600000000);
    }
    EXPECT_GE(files, kKills);
}

TEST_P(KilledPlaceholderMakerTest, TakenPathLeavesNothingBehind) {
    m_folder.writeFile("taken", "the user's");
    const auto node =
        TreeMetadataNode::createFile(cxfs::RelativePath("taken"), nodeId(1), FileSize(5000),
                                     1600000000, sha1(1), RemoteUrl(cloudId(1)), fileKey(1), false);
    EXPECT_THROW(createOffloadFile(m_folder.root(), m_folder / "taken", lockerId(), node,
                                   cxfs::PinState::Unspecified),
                 cxfs::FilesystemException);
    EXPECT_EQ(cxtest::readFile((m_folder / "taken").native()), "the user's");
    EXPECT_TRUE(std::filesystem::is_empty((m_folder / kTmpDir.utf8()).native()));
}

INSTANTIATE_TEST_SUITE_P(Volumes, KilledPlaceholderMakerTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

}  // namespace
}  // namespace cxsync::test
