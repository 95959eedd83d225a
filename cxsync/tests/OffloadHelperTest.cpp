/*
 * Tests pin states and placeholders against a real folder and its journal. Most tests first lay
 * out items as sync would leave them, with an identity attribute and a matching record, then call
 * one helper and read the result back from disk. The point is often what must not change:
 * modification times, change times, or items that do not match their record. The last two tests
 * need no folder; they check the pure decisions about which pin state applies and whether a
 * placeholder is wanted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "sync/CxSyncException.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync::test {
namespace {

class OffloadHelperTest : public LockerFolderTest {
protected:
    // Opens the journal before each test, so the records set by one test are made through this
    // test's own journal object.
    void SetUp() override { m_journal = m_folder.openJournal(lockerId()); }

    // The item as sync leaves it: identity in its attribute, a journal record, an old time.
    journal::FileRecord synced(const std::string& relative, bool directory, int n) {
        if (directory) {
            m_folder.makeDirectory(relative);
        } else {
            m_folder.writeFile(relative, "content " + relative);
        }
        // Set after the write, which would otherwise put the current time back, and before the
        // item is read, so the record gets this value. Node 2, for example, gets 1500000002.
        cxfs::setModificationTime(m_folder / relative, 1500000000 + n);
        const auto info = cxfs::FileInfo::fromPath(m_folder / relative);
        // A directory record has neither checksum nor address, so both are empty; a file record
        // carries both, derived from n.
        auto record = directory
                          ? journal::FileRecord(cxfs::RelativePath(relative), nodeId(n), info.size,
                                                info.localId, info.modTime, NodeType::directory,
                                                std::nullopt, std::nullopt)
                          : journal::FileRecord::createFile(cxfs::RelativePath(relative), nodeId(n),
                                                            info.size, info.localId, info.modTime,
                                                            sha1(n), RemoteUrl(cloudId(n)));
        // Comes after the record is built, because the identity is derived from the record.
        updateVexoID(info, recordVexoId(record, lockerId()), std::nullopt);
        m_journal->set_file_record(record);
        return record;
    }
    cxfs::FileInfo info(const std::string& relative) const {
        return cxfs::FileInfo::fromPath(m_folder / relative);
    }

    // Shared by the set-up helper and the functions under test, so records stored by synced are
    // the ones they look up.
    std::shared_ptr<journal::Journal> m_journal;
};

TEST_P(OffloadHelperTest, PinningAFolderDoesChildrenFirstAndKeepsEveryTime) {
    synced("d", true, 1);
    synced("d/a", false, 2);
    synced("d/sub", true, 3);
    synced("d/sub/b", false, 4);
    const std::vector<std::string> paths = {"d", "d/a", "d/sub", "d/sub/b"};
    std::vector<std::int64_t> times;
    for (const auto& path : paths) {
        // Read back from disk instead of computed from n: creating "d/a" and "d/sub" changes the
        // time of "d" after synced has set it.
        times.push_back(info(path).modTime);
    }
    // Only the top folder is asked for; the other three items must be reached through it.
    const std::vector<cxuuid::NodeID> ids = {nodeId(1)};
    const auto status = setPinState(m_folder.root(), cxfs::PinState::Pinned, ids, m_journal);
    // Prints the reasons first, because the size check below ends the test and would show only a
    // number.
    for (const auto& entry : status.ignored) {
        ADD_FAILURE() << entry.error.message;
    }
    ASSERT_EQ(status.successful.size(), 4u);
    // Index of a node in the result. A missing node gives the size of the list, here 4, so it
    // cannot pass for the last place, 3.
    auto position = [&](int n) {
        return std::find(status.successful.begin(), status.successful.end(), nodeId(n)) -
               status.successful.begin();
    };
    // "d" comes last of the four, after its whole subtree.
    EXPECT_EQ(position(1), 3);
    // The same order one level down: "d/sub/b" is finished before "d/sub".
    EXPECT_LT(position(4), position(3));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(info(paths[i]).pinState, cxfs::PinState::Pinned) << paths[i];
        EXPECT_EQ(info(paths[i]).modTime, times[i]) << paths[i];
    }
}

TEST_P(OffloadHelperTest, UnchangedStateIsListedWithoutRewriting) {
    synced("f", false, 1);
    const std::vector<cxuuid::NodeID> ids = {nodeId(1)};
    // Brings the file into the wanted state, so the call that follows has nothing left to change.
    setPinState(m_folder.root(), cxfs::PinState::Unpinned, ids, m_journal);
    // Any write of the attribute or the time would move the change time.
    struct stat before {};
    ASSERT_EQ(::stat((m_folder / "f").native().c_str(), &before), 0);
    const auto status = setPinState(m_folder.root(), cxfs::PinState::Unpinned, ids, m_journal);
    // An item already in the wanted state still counts as successful; the caller need not tell the
    // two apart.
    EXPECT_EQ(status.successful, ids);
    struct stat after {};
    ASSERT_EQ(::stat((m_folder / "f").native().c_str(), &after), 0);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    // The nanoseconds matter: a rewrite within the same second would leave the seconds equal.
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(info("f").pinState, cxfs::PinState::Unpinned);
}

TEST_P(OffloadHelperTest, ItemsThatCannotTakeThePinStateAreIgnored) {
    synced("d", true, 1);
    // Written without a record. Pinning "d" walks into it, although no requested id names it.
    m_folder.writeFile("d/unrecorded", "u");
    const auto replaced = synced("replaced", false, 2);
    // Replaced by a copy that sync stamped with the same identity: another inode.
    // The original stays alive aside, so its inode number cannot be handed out again.
    cxfs::rename(m_folder / "replaced", m_folder / "original");
    m_folder.writeFile("replaced", "copy");
    updateVexoID(info("replaced"), recordVexoId(replaced, lockerId()), std::nullopt);
    // A record with an empty path stands for the locker root itself, with the root's real local
    // id, so being the root is what gets it ignored.
    auto root = journal::FileRecord(cxfs::RelativePath(), nodeId(3), FileSize(0), info("").localId,
                                    0, NodeType::directory, std::nullopt, std::nullopt);
    m_journal->set_file_record(root);

    // Chosen so that the ignored entries come in a known order: unknown id 9, then the unrecorded
    // child found through node 1, then nodes 2 and 3.
    const std::vector<cxuuid::NodeID> ids = {nodeId(9), nodeId(1), nodeId(2), nodeId(3)};
    const auto status = setPinState(m_folder.root(), cxfs::PinState::Pinned, ids, m_journal);
    ASSERT_EQ(status.ignored.size(), 4u);
    // Builds the expected text. The code 400090 appears in it as 04-00090.
    const auto message = [](const std::string& subject, const std::string& reason) {
        return "Error 04-00090: Could not set pin_state, because file '" + subject +
               "' is not in sync: '" + reason + "'";
    };
    EXPECT_EQ(status.ignored[0].nodeId, nodeId(9));
    EXPECT_EQ(status.ignored[0].error.code, 400090);
    // Without a record there is no path to show, so the node id takes its place in the message.
    EXPECT_EQ(status.ignored[0].error.message,
              message(nodeId(9).toString(), "file record not found"));
    // The opposite case: the path is known but no node belongs to it, so the id is a default one.
    EXPECT_EQ(status.ignored[1].nodeId, cxuuid::NodeID());
    EXPECT_EQ(status.ignored[1].error.message, message("d/unrecorded", "file record not found"));
    EXPECT_EQ(status.ignored[2].nodeId, nodeId(2));
    EXPECT_EQ(status.ignored[2].error.message, message("replaced", "local_id differs"));
    EXPECT_EQ(status.ignored[3].nodeId, nodeId(3));
    EXPECT_EQ(status.ignored[3].error.message, message("", "file is skipped"));
    // The folder succeeds even though one of its children was ignored.
    EXPECT_EQ(status.successful, std::vector<cxuuid::NodeID>{nodeId(1)});
    EXPECT_NE(info("replaced").pinState, cxfs::PinState::Pinned);
}

TEST_P(OffloadHelperTest, PlaceholderCarriesSizeFlagAndTimeAndIsMadeOnce) {
    // The local id in this record is made up. The file does not exist yet, and the real id is
    // known only once the placeholder has been created.
    const auto record =
        journal::FileRecord::createFile(cxfs::RelativePath("big.bin"), nodeId(1), FileSize(5000),
                                        LocalFileId(1), 1400000000, sha1(1), RemoteUrl(cloudId(1)));
    const auto made = createOffloadFile(m_folder.root(), m_folder / "big.bin", lockerId(), record,
                                        cxfs::PinState::Unpinned);
    // On disk the file is empty; the 5000 bytes expected below are the size stored with the
    // placeholder, not the length of the file.
    EXPECT_EQ(std::filesystem::file_size((m_folder / "big.bin").native()), 0u);
    const auto read = info("big.bin");
    EXPECT_EQ(read.size, FileSize(5000));
    EXPECT_TRUE(read.isOffloaded());
    EXPECT_EQ(read.modTime, 1400000000);
    EXPECT_EQ(read.pinState, cxfs::PinState::Unpinned);
    EXPECT_EQ(read.vexoId, cxfs::VexoID(lockerId(), nodeId(1)));
    EXPECT_EQ(made.localId, read.localId);
    struct stat status {};
    ASSERT_EQ(::stat((m_folder / "big.bin").native().c_str(), &status), 0);
    // The mask keeps only the permission bits: the owner may read and write, and nobody else has
    // access.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A second call for the same path must fail and not overwrite; the size read afterwards shows
    // the first placeholder intact.
    EXPECT_THROW(createOffloadFile(m_folder.root(), m_folder / "big.bin", lockerId(), record,
                                   cxfs::PinState::Unpinned),
                 cxfs::FilesystemException);
    EXPECT_EQ(info("big.bin").size, FileSize(5000));
}

TEST_P(OffloadHelperTest, NoPlaceholderForAFolder) {
    const auto folder =
        journal::FileRecord(cxfs::RelativePath("d"), nodeId(1), FileSize(0), LocalFileId(1), 0,
                            NodeType::directory, std::nullopt, std::nullopt);
    EXPECT_CX_THROW(createOffloadFile(m_folder.root(), m_folder / "d", lockerId(), folder,
                                      cxfs::PinState::Pinned),
                    CxSyncException, 56, "Node '" + folder.toString() + "' is not a file");
    // The same rule for a remote node instead of a record. The message then names the path alone,
    // not the record's full text.
    const auto node =
        TreeMetadataNode::createDirectory(cxfs::RelativePath("d"), nodeId(1), 0, false);
    EXPECT_CX_THROW(createOffloadFile(m_folder.root(), m_folder / "d", lockerId(), node,
                                      cxfs::PinState::Pinned),
                    CxSyncException, 56, "Node 'd' is not a file");
    // Checked after both calls, so neither may have left an item behind before throwing.
    EXPECT_FALSE(std::filesystem::exists((m_folder / "d").native()));
}

TEST_P(OffloadHelperTest, MigrationListsUntrackedFilesAsFailed) {
    synced("a", false, 1);
    synced("d", true, 2);
    m_folder.writeFile("d/untracked", "u");
    // An untracked file does not stop the run: it is reported with its path and error while the
    // recorded items are still migrated, the folder included.
    const auto result = migrateOnloadedFiles(m_folder.root(), lockerId(), m_journal);
    std::vector<std::string> migrated;
    for (const auto& path : result.migrated) {
        migrated.push_back(path.utf8());
    }
    // Sorted first, so the test does not depend on the order in which items are migrated.
    std::sort(migrated.begin(), migrated.end());
    EXPECT_EQ(migrated, (std::vector<std::string>{"a", "d"}));
    // Fatal, because the next lines index the first entry.
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].path, cxfs::RelativePath("d/untracked"));
    EXPECT_EQ(result.failed[0].error.code, 400093);
}

INSTANTIATE_TEST_SUITE_P(Volumes, OffloadHelperTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

// One row: the parent's state, the item's own state if it has one, the follow flag and the state
// that must result.
struct DeriveCase {
    cxfs::PinState parent;
    std::optional<cxfs::PinState> current;
    bool followParent;
    cxfs::PinState expected;
};

class DerivePinStateTest : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(DerivePinStateTest, FollowsTheTable) {
    EXPECT_EQ(derivePinState(GetParam().parent, GetParam().current, GetParam().followParent),
              GetParam().expected);
}

using P = cxfs::PinState;
// An item without a state takes the parent's. An explicit state wins, even with the flag set:
// parent Pinned and own Unpinned give Unpinned. Unspecified is where the flag counts: under an
// Unpinned parent it becomes Unpinned with the flag and stays Unspecified without it. Under a
// Pinned parent it becomes Pinned even without the flag.
INSTANTIATE_TEST_SUITE_P(
    Table, DerivePinStateTest,
    ::testing::Values(DeriveCase{P::Unpinned, std::nullopt, false, P::Unpinned},
                      DeriveCase{P::Pinned, P::Unpinned, true, P::Unpinned},
                      DeriveCase{P::Unpinned, P::Pinned, false, P::Pinned},
                      DeriveCase{P::Unpinned, P::Unspecified, true, P::Unpinned},
                      DeriveCase{P::Unpinned, P::Unspecified, false, P::Unspecified},
                      DeriveCase{P::Pinned, P::Unspecified, false, P::Pinned}));

// Unspecified behaves like Unpinned here, so an item that nobody has pinned becomes a placeholder.
TEST(ShouldOffloadBeCreatedTest, OnlyPinnedStaysOnDisk) {
    EXPECT_FALSE(shouldOffloadBeCreated(P::Pinned));
    EXPECT_TRUE(shouldOffloadBeCreated(P::Unpinned));
    EXPECT_TRUE(shouldOffloadBeCreated(P::Unspecified));
}

}  // namespace
}  // namespace cxsync::test
