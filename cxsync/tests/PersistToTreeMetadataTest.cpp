/*
 * Each test lays out items in a locker folder, builds one local task for them and passes it to
 * persistToTreeMetadata, then looks at the three stores the call works on: the tree metadata, the
 * journal and the VexoID attribute of the item on disk. The helpers keep the stores in step:
 * synced and syncedDirectory produce an item known to all three, added and modified scan the disk
 * and wrap the result in a task. Disk changes must therefore be made before the task is built,
 * unless a test wants the task to be outdated. A call ends in one of three ways, which the tests
 * tell apart: true, false when the tree did not match the task, or an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "SyncedItems.h"
#include "cxcrypto/Hash.h"
#include "cxfs/FileOperations.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "sync/CxSyncException.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/persist_to_filesystem/PersistToFilesystem.h"
#include "sync/persist_to_tree_metadata/PersistToTreeMetadata.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync::test {
namespace {

// Keeps the order of the records, so a comparison with the result also checks the order in which
// removed children are listed.
std::vector<std::string> pathsOf(const std::vector<journal::FileRecord>& records) {
    std::vector<std::string> paths;
    for (const auto& record : records) {
        paths.push_back(record.path.utf8());
    }
    return paths;
}

class PersistToTreeMetadataTest : public LockerFolderTest {
protected:
    // The tree starts with the root alone, under the empty path and nodeId(0). Tests number their
    // items from 1 so that no id collides with it, and a tree emptied by a removal still holds
    // this one node.
    void SetUp() override {
        m_journal = m_folder.openDelayedJournal(lockerId());
        TreeMetadata::NodeMap nodes;
        nodes.emplace(cxfs::RelativePath(),
                      TreeMetadataNode::createDirectory(cxfs::RelativePath(), nodeId(0), 0, false));
        m_tree = TreeMetadata::create(std::move(nodes));
    }

    // Reads the disk anew at each call. A FileInfo taken earlier keeps its old values, which lets
    // a test compare the state before and after a persist.
    cxfs::FileInfo scan(const std::string& relative) const {
        return cxfs::FileInfo::fromPath(m_folder / relative);
    }
    std::string read(const std::string& relative) const {
        return cxtest::readFile((m_folder / relative).native());
    }

    // A file or folder as an earlier sync left it: attribute, journal record and tree node.
    journal::FileRecord synced(const std::string& relative, const std::string& content, int n) {
        const auto record = syncedFile(m_folder, *m_journal, relative, content, n);
        // The node is built from the record's own values, so tree and journal agree to start with.
        // A test that needs a mismatch changes one of them afterwards. The same n gives the node
        // id, the url and the file key.
        m_tree->add(TreeMetadataNode::createFile(record.path, record.node_id, record.file_size,
                                                 record.mod_time, *record.checksum, *record.url,
                                                 fileKey(n), false));
        return record;
    }
    journal::FileRecord syncedDirectory(const std::string& relative, int n) {
        // The qualifier is needed: inside the class the plain name finds this member, which hides
        // the free function and takes other arguments.
        const auto record = test::syncedDirectory(m_folder, *m_journal, relative, n);
        m_tree->add(
            TreeMetadataNode::createDirectory(record.path, record.node_id, record.mod_time, false));
        return record;
    }

    // The local tasks as discovery and the push leave them.
    AddLocalTaskPtr added(const std::string& relative, const std::string& content, int n) {
        m_folder.writeFile(relative, content);
        // The scan comes after the write, so the task holds the local id, size and time of exactly
        // this file. Replacing or deleting the file later does not change the task.
        return AddLocalTask::create(lockerId(), m_folder.root(), scan(relative), sha1Of(content),
                                    UploadInfo(fileKey(n), cloudId(n)));
    }
    // Here n numbers only the key and the cloud id. Passing the n of the synced item leaves both
    // as they were, as for a plain move; another n stands for a new upload.
    ModifyLocalTaskPtr modified(const std::string& relative, const journal::FileRecord& before,
                                int n) {
        const auto info = scan(relative);
        std::optional<Sha1> checksum;
        std::optional<UploadInfo> upload;
        // What is on disk now decides, not the type in the earlier record. A folder has no
        // content, so its task carries neither checksum nor upload info, even if the predecessor
        // was a file.
        if (info.isFile()) {
            checksum = cxfs::calculateSha1(info.path);
            upload = UploadInfo(fileKey(n), cloudId(n));
        }
        return ModifyLocalTask::create(lockerId(), m_folder.root(), info, checksum, before, upload);
    }

    // True means that the tree matched the task or already had the wanted state. False means the
    // task went through but the tree was not as expected, for example a node to remove had
    // changed. Refusals arrive as exceptions.
    bool persist(const LocalTaskVariant& task) {
        return persistToTreeMetadata(task, m_journal, m_tree);
    }

    std::shared_ptr<journal::DelayedJournal> m_journal;
    std::shared_ptr<TreeMetadata> m_tree;
};

// --- adds -----------------------------------------------------------------------------------

TEST_P(PersistToTreeMetadataTest, AddedFileGetsItsNodeRecordAndIdentity) {
    const auto task = added("docs.txt", "hello", 1);
    // Taken before the persist, because the call writes an attribute to the file and the expected
    // time and local id must come from the state before that.
    const auto before = scan("docs.txt");
    EXPECT_TRUE(persist(task));

    const auto node = m_tree->find(cxfs::RelativePath("docs.txt"));
    ASSERT_TRUE(node);
    EXPECT_EQ(*node, TreeMetadataNode::createFile(task->path(), task->nodeId(), FileSize(5),
                                                  before.modTime, sha1Of("hello"),
                                                  RemoteUrl(cloudId(1)), fileKey(1), false));
    const auto record = m_journal->get_file_record(task->nodeId());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, task->path());
    EXPECT_EQ(record->inode, before.localId);
    EXPECT_EQ(record->file_size, FileSize(5));
    EXPECT_EQ(record->mod_time, before.modTime);
    EXPECT_EQ(record->checksum, sha1Of("hello"));
    EXPECT_EQ(record->url, RemoteUrl(cloudId(1)));

    // Writing the identity must leave content and modification time alone. The record holds the
    // time from before, so a time moved by the attribute step would no longer match it.
    const auto after = scan("docs.txt");
    EXPECT_EQ(after.vexoId, cxfs::VexoID(lockerId(), task->nodeId()));
    EXPECT_EQ(after.modTime, before.modTime);
    EXPECT_EQ(read("docs.txt"), "hello");
}

TEST_P(PersistToTreeMetadataTest, AddedDirectoryNeedsNoUpload) {
    m_folder.makeDirectory("photos");
    // The two empty values are the checksum and the upload info. For a file either gap is refused,
    // for a folder both are normal.
    const auto task = AddLocalTask::create(lockerId(), m_folder.root(), scan("photos"),
                                           std::nullopt, std::nullopt);
    EXPECT_TRUE(persist(task));
    const auto node = m_tree->find(cxfs::RelativePath("photos"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->type, NodeType::directory);
    const auto record = m_journal->get_file_record(task->nodeId());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->file_type, NodeType::directory);
    EXPECT_EQ(record->file_size, FileSize(0));
    EXPECT_FALSE(record->checksum);
    EXPECT_EQ(scan("photos").vexoId, cxfs::VexoID(lockerId(), task->nodeId()));
}

struct UnpushedCase {
    const char* name;
    bool upload;
    // Read only when upload is set; without an upload result there is nothing that could carry a
    // key.
    bool key;
    bool checksum;
    SyncErrorType type;
    const char* reason;
};

TEST_P(PersistToTreeMetadataTest, FileWithoutCompletePushIsRefusedUnchanged) {
    // An upload result without a key counts as no upload at all, with the same error and reason.
    // The third case has a complete upload, so that only the checksum can be the cause of the
    // refusal.
    const UnpushedCase cases[] = {
        {"no upload result", false, false, true, SyncErrorType::cxSyncUploadInfoNeeded,
         "upload info is missing"},
        {"upload result without key", true, false, true, SyncErrorType::cxSyncUploadInfoNeeded,
         "upload info is missing"},
        {"no checksum", true, true, false, SyncErrorType::cxSyncChecksumExpected,
         "checksum is missing"},
    };
    // Written once for all cases. This works because a refused task leaves no node, no record and
    // no attribute behind, so each case starts from the same state.
    m_folder.writeFile("a.txt", "a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<UploadInfo> upload;
        if (c.upload) {
            upload = c.key ? UploadInfo(fileKey(1), cloudId(1)) : UploadInfo(cloudId(1));
        }
        const auto task =
            AddLocalTask::create(lockerId(), m_folder.root(), scan("a.txt"),
                                 c.checksum ? std::optional(sha1Of("a")) : std::nullopt, upload);
        EXPECT_CX_THROW(
            persist(task), CxSyncException, c.type,
            fmt::format("Can not persist task '{}', because {}", task->toString(), c.reason));
        EXPECT_FALSE(m_tree->find(task->path()));
        EXPECT_FALSE(m_journal->get_file_record(task->path()));
        EXPECT_FALSE(scan("a.txt").vexoId);
    }
}

TEST_P(PersistToTreeMetadataTest, AddBelowADeletedFolderFailsInTheTree) {
    syncedDirectory("bin", 1);
    // Only the tree is told that the folder is deleted. On disk it still exists, so the file below
    // it can be written and scanned as usual.
    m_tree->recycle({cxfs::RelativePath("bin")}, true);
    const auto task = added("bin/a.txt", "a", 2);
    EXPECT_THROW(persist(task), CxSyncException);
    // The failure in the tree must not leave a record behind, or the journal would know a file
    // that has no node.
    EXPECT_FALSE(m_journal->get_file_record(task->path()));
}

TEST_P(PersistToTreeMetadataTest, JournalWritesWaitForTheCommitOfTheDelay) {
    // From here the journal holds its writes back. The persist still reports success, but the
    // rollback takes the record away again.
    m_journal->initDelay();
    const auto task = added("a.txt", "a", 1);
    EXPECT_TRUE(persist(task));
    m_journal->rollbackDelayedChanges();
    EXPECT_FALSE(m_journal->get_file_record(task->path()));

    m_journal->initDelay();
    const auto second = added("b.txt", "b", 2);
    EXPECT_TRUE(persist(second));
    m_journal->commitDelayedChanges();
    // Read through a separately opened journal, so the record is found in the database itself and
    // not just in the state of the delayed one.
    EXPECT_TRUE(m_folder.openJournal(lockerId())->get_file_record(second->path()));
}

// --- changes --------------------------------------------------------------------------------

TEST_P(PersistToTreeMetadataTest, ChangedFileReplacesItsNode) {
    const auto before = synced("doc.txt", "old", 1);
    m_folder.writeFile("doc.txt", "new content");
    // The item was synced with 1 and is pushed again with 11, so the node must end up with key and
    // url 11 while its id stays that of 1.
    const auto task = modified("doc.txt", before, 11);
    EXPECT_TRUE(persist(task));
    const auto node = m_tree->find(before.path);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->id, before.node_id);
    EXPECT_EQ(node->checksum, sha1Of("new content"));
    EXPECT_EQ(node->url, RemoteUrl(cloudId(11)));
    EXPECT_EQ(node->fileKey, fileKey(11));
    const auto record = m_journal->get_file_record(before.node_id);
    ASSERT_TRUE(record);
    // The 11 here is the length of "new content" and has nothing to do with the 11 given to the
    // task.
    EXPECT_EQ(record->file_size, FileSize(11));
    EXPECT_EQ(record->checksum, sha1Of("new content"));
}

TEST_P(PersistToTreeMetadataTest, FileMovedToAnotherFolderKeepsItsNode) {
    syncedDirectory("a", 1);
    syncedDirectory("b", 2);
    const auto before = synced("a/x.txt", "x", 3);
    // A rename within the locker keeps the file's attribute and content, so only the path differs
    // from the predecessor.
    cxfs::rename(m_folder / "a/x.txt", m_folder / "b/x.txt");
    EXPECT_TRUE(persist(modified("b/x.txt", before, 3)));
    EXPECT_FALSE(m_tree->find(before.path));
    EXPECT_EQ(m_tree->find(cxfs::RelativePath("b/x.txt"))->id, before.node_id);
    EXPECT_EQ(m_journal->get_file_record(before.node_id)->path, cxfs::RelativePath("b/x.txt"));
    // The record has moved with the node. If a second one had been added, the old path would still
    // find its record and the item would be known twice.
    EXPECT_FALSE(m_journal->get_file_record(before.path));
}

TEST_P(PersistToTreeMetadataTest, ChangedPredecessorIsRefused) {
    const auto before = synced("doc.txt", "old", 1);
    m_folder.writeFile("doc.txt", "new");
    const auto task = modified("doc.txt", before, 2);
    const auto message =
        fmt::format("Can not persist task '{}', because predecessor changed", task->toString());

    // The journal now differs from the task's predecessor in nothing but one unit of time, which
    // is enough for the refusal: the task was built on a state that is no longer the recorded one.
    auto changed = before;
    changed.mod_time += 1;
    m_journal->set_file_record(changed);
    EXPECT_CX_THROW(persist(task), CxSyncException, 73, message);

    // A missing record is treated like a different one. The node must keep the old checksum in
    // both cases, so the check has to come before the tree is touched.
    m_journal->delete_file_record(before.path, false);
    EXPECT_CX_THROW(persist(task), CxSyncException, 73, message);
    EXPECT_EQ(m_tree->find(before.path)->checksum, sha1Of("old"));

    // Removals go through the same predecessor check. Without it an outdated task could take away
    // a node that belongs to a newer state.
    const auto removal = RemoveLocalTask::create(lockerId(), before);
    EXPECT_CX_THROW(
        persist(removal), CxSyncException, 73,
        fmt::format("Can not persist task '{}', because predecessor changed", removal->toString()));
    EXPECT_TRUE(m_tree->find(before.path));
}

TEST_P(PersistToTreeMetadataTest, FileThatBecameAFolderIsRefused) {
    const auto before = synced("x", "file", 1);
    // The file has to go first, since a folder cannot be created under a name that is taken. The
    // journal record stays untouched, so the predecessor check passes and the type comparison is
    // what refuses the task.
    std::filesystem::remove((m_folder / "x").native());
    m_folder.makeDirectory("x");
    const auto task = modified("x", before, 1);
    EXPECT_CX_THROW(persist(task), CxSyncException, 74,
                    fmt::format("Can not persist task '{}', because predecessor '{}' has "
                                "different file type",
                                task->toString(), before.toString()));
    EXPECT_EQ(m_tree->find(before.path)->type, NodeType::file);
}

TEST_P(PersistToTreeMetadataTest, MoveIntoAFolderTheTreeMarksDeletedIsRefused) {
    syncedDirectory("bin", 1);
    const auto before = synced("x.txt", "x", 2);
    // The mark exists in the tree only, so the rename on the next line still finds the folder on
    // disk. Node and record of the file must both stay at the old path after the refusal.
    m_tree->recycle({cxfs::RelativePath("bin")}, true);
    cxfs::rename(m_folder / "x.txt", m_folder / "bin/x.txt");
    const auto task = modified("bin/x.txt", before, 2);
    EXPECT_CX_THROW(persist(task), CxSyncException, 72,
                    fmt::format("Can not persist task '{}', because parent not exist in tree "
                                "metadata object",
                                task->toString()));
    EXPECT_TRUE(m_tree->find(before.path));
    EXPECT_TRUE(m_journal->get_file_record(before.path));
}

TEST_P(PersistToTreeMetadataTest, FolderMovedIntoADeletedFolderIsRefusedBeforeTheMove) {
    syncedDirectory("bin", 1);
    const auto folder = syncedDirectory("a", 2);
    synced("a/x", "x", 3);
    m_tree->recycle({cxfs::RelativePath("bin")}, true);
    cxfs::rename(m_folder / "a", m_folder / "bin/a");
    EXPECT_THROW(persist(modified("bin/a", folder, 2)), CxSyncException);
    // The child shows that nothing was moved halfway: a/x keeps its node and its record at the old
    // path. Had the subtree been moved before the new parent was checked, it would now be below
    // bin.
    EXPECT_EQ(m_tree->find(cxfs::RelativePath("a/x"))->id, nodeId(3));
    EXPECT_FALSE(m_tree->find(cxfs::RelativePath("bin/a")));
    EXPECT_EQ(m_journal->get_file_record(nodeId(3))->path, cxfs::RelativePath("a/x"));
}

TEST_P(PersistToTreeMetadataTest, ChangeOverANodeChangedRemotelyDropsOnlyTheRecord) {
    const auto before = synced("doc.txt", "old", 1);
    auto remote = *m_tree->find(before.path);
    remote.checksum = sha1(77);
    // Moving a node onto its own path replaces it in place. The tree now has a checksum that the
    // journal has not seen, as after a change from the remote side.
    m_tree->move(before.path, remote);
    m_folder.writeFile("doc.txt", "local edit");
    // The remote version stays in the tree; the local edit has no record now and comes back as
    // a new local item, the remote one as an update: both are kept.
    EXPECT_THROW(persist(modified("doc.txt", before, 2)), CxSyncException);
    EXPECT_EQ(m_tree->find(before.path)->checksum, sha1(77));
    // Unlike the refusals above, this exception does leave a change: the record is gone. The
    // predecessor in the journal was still the expected one, so the conflict shows only in the
    // tree.
    EXPECT_FALSE(m_journal->get_file_record(before.node_id));
    EXPECT_EQ(read("doc.txt"), "local edit");
}

TEST_P(PersistToTreeMetadataTest, RenamedFolderMovesItsSubtreeAndRecords) {
    const auto folder = syncedDirectory("a", 1);
    synced("a/x", "x", 2);
    syncedDirectory("a/y", 3);
    synced("a/y/z", "z", 4);
    cxfs::rename(m_folder / "a", m_folder / "b");
    // One task for the top folder is enough. The path prefix of everything below is replaced, so
    // a/y/z becomes b/y/z, and each item keeps its node id.
    EXPECT_TRUE(persist(modified("b", folder, 1)));

    for (const auto& [path, n] :
         std::vector<std::pair<std::string, int>>{{"b", 1}, {"b/x", 2}, {"b/y", 3}, {"b/y/z", 4}}) {
        SCOPED_TRACE(path);
        const auto node = m_tree->find(cxfs::RelativePath(path));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->id, nodeId(n));
        EXPECT_EQ(m_journal->get_file_record(nodeId(n))->path, cxfs::RelativePath(path));
    }
    EXPECT_FALSE(m_tree->find(cxfs::RelativePath("a")));
    EXPECT_TRUE(m_journal->get_file_records_below_path(cxfs::RelativePath("a")).empty());
    // The record must carry the local id and the folder its attribute under the new name, as later
    // scans identify the item by them.
    EXPECT_EQ(m_journal->get_file_record(nodeId(1))->inode, scan("b").localId);
    EXPECT_EQ(scan("b").vexoId, cxfs::VexoID(lockerId(), nodeId(1)));
}

TEST_P(PersistToTreeMetadataTest, FolderChangeWithoutItsTreeNodeIsReaddedAndNotClean) {
    const auto folder = syncedDirectory("a", 1);
    // Journal and disk know the folder, the tree does not. The persist adds the node under the new
    // name with its old id and returns false to report that the tree did not match.
    m_tree->remove(*m_tree->find(folder.path));
    cxfs::rename(m_folder / "a", m_folder / "b");
    EXPECT_FALSE(persist(modified("b", folder, 1)));
    EXPECT_EQ(m_tree->find(cxfs::RelativePath("b"))->id, nodeId(1));
    EXPECT_EQ(m_journal->get_file_record(nodeId(1))->path, cxfs::RelativePath("b"));
}

// --- removals -------------------------------------------------------------------------------

TEST_P(PersistToTreeMetadataTest, RemovedFolderTakesItsSubtreeAndListsTheRemovedFiles) {
    const auto folder = syncedDirectory("d", 1);
    synced("d/a", "a", 2);
    syncedDirectory("d/s", 3);
    synced("d/s/y", "y", 4);
    std::filesystem::remove_all((m_folder / "d").native());
    // The task holds only the folder's own record. The items below it are found through their
    // journal records, which is why a child without a record stays behind in the next test.
    const auto task = RemoveLocalTask::create(lockerId(), folder);
    EXPECT_TRUE(persist(task));
    EXPECT_EQ(m_tree->allNodes().size(), 1u);  // the root
    EXPECT_FALSE(m_journal->get_file_record(folder.path));
    EXPECT_TRUE(m_journal->get_file_records_below_path(folder.path).empty());
    // A subfolder's files come before the direct files of its parent.
    EXPECT_EQ(pathsOf(task->removedChildren()), (std::vector<std::string>{"d/s/y", "d/a"}));
}

TEST_P(PersistToTreeMetadataTest, RemovalThatLeavesNodesStillDropsTheRecordsAndTheyComeBack) {
    const auto folder = syncedDirectory("d", 1);
    synced("d/a", "a", 2);
    const auto unknown = synced("d/b", "b", 3);
    m_journal->delete_file_record(unknown.path, false);  // the journal lost this child
    std::filesystem::remove_all((m_folder / "d").native());

    const auto task = RemoveLocalTask::create(lockerId(), folder);
    // d/a has a record and goes. d/b has none, so its node stays, and d must stay as well because
    // it still has a child. The result is false, but the records are dropped all the same.
    EXPECT_FALSE(persist(task));
    EXPECT_FALSE(m_tree->find(cxfs::RelativePath("d/a")));
    EXPECT_TRUE(m_tree->find(cxfs::RelativePath("d/b")));
    EXPECT_TRUE(m_tree->find(folder.path));
    EXPECT_FALSE(m_journal->get_file_record(folder.path));
    EXPECT_TRUE(m_journal->get_file_records_below_path(folder.path).empty());
    EXPECT_EQ(pathsOf(task->removedChildren()), (std::vector<std::string>{"d/a"}));

    // What stayed in the tree has no record: the next sync brings it back as remote updates.
    for (const auto& path : {"d", "d/b"}) {
        const auto node = m_tree->find(cxfs::RelativePath(path));
        EXPECT_TRUE(persistToFilesystem(
            m_folder.root(), UpdateRemoteTask::create(lockerId(), *node), false, m_journal))
            << path;
    }
    EXPECT_TRUE(scan("d").isDirectory());
    EXPECT_TRUE(scan("d/b").isOffloaded());
}

TEST_P(PersistToTreeMetadataTest, RemovedFileWhoseNodeChangedRemotelyStaysInTheTree) {
    const auto before = synced("doc.txt", "old", 1);
    auto changed = *m_tree->find(before.path);
    changed.checksum = sha1(77);
    m_tree->move(before.path, changed);
    std::filesystem::remove((m_folder / "doc.txt").native());
    // The node no longer equals the removed record, so the remote change wins over the local
    // deletion. With the record gone, the node counts as something this side does not have yet.
    EXPECT_FALSE(persist(RemoveLocalTask::create(lockerId(), before)));
    EXPECT_TRUE(m_tree->find(before.path));
    EXPECT_FALSE(m_journal->get_file_record(before.path));
}

TEST_P(PersistToTreeMetadataTest, RemovedFileAlreadyGoneFromTheTreeIsClean) {
    const auto before = synced("doc.txt", "old", 1);
    m_tree->remove(*m_tree->find(before.path));
    std::filesystem::remove((m_folder / "doc.txt").native());
    // The wanted end state is already there, so a missing node gives true, whereas a changed one
    // gives false. The record still has to be dropped.
    EXPECT_TRUE(persist(RemoveLocalTask::create(lockerId(), before)));
    EXPECT_FALSE(m_journal->get_file_record(before.path));
}

// --- the attribute step ---------------------------------------------------------------------

TEST_P(PersistToTreeMetadataTest, ItemReplacedAfterTheScanKeepsItsAttribute) {
    const auto task = added("a.txt", "a", 1);
    // If the first file were deleted instead, the file system could give its inode number to the
    // new one, and the two could not be told apart.
    cxfs::rename(m_folder / "a.txt", m_folder / "kept.txt");  // its inode stays taken
    m_folder.writeFile("a.txt", "another");
    EXPECT_TRUE(persist(task));
    // The attribute step recognises that the file under this name is not the scanned one and
    // leaves it without identity. Tagging it would tie foreign content to the node just added.
    EXPECT_FALSE(scan("a.txt").vexoId);
    EXPECT_EQ(read("a.txt"), "another");
}

TEST_P(PersistToTreeMetadataTest, ItemDeletedAfterTheScanOnlyWarns) {
    // The capture has to exist before the persist, because the warning is the only trace of the
    // failed attribute step: the call returns true and the node is added.
    cxtest::LogCapture log({"sync"});
    const auto task = added("a.txt", "a", 1);
    std::filesystem::remove((m_folder / "a.txt").native());
    EXPECT_TRUE(persist(task));
    EXPECT_TRUE(m_tree->find(task->path()));
    EXPECT_NE(log.text().find(fmt::format("VexoID of task '{}' could not be updated because",
                                          task->nodeId().toString())),
              std::string::npos);
}

// Each test runs on both volumes, since attributes, inode numbers and renames have to behave the
// same on the plain disk and through the mount.
INSTANTIATE_TEST_SUITE_P(Volumes, PersistToTreeMetadataTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

}  // namespace
}  // namespace cxsync::test
