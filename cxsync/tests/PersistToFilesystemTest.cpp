/*
 * Applies remote changes to a real folder and checks the files, their identity attributes and the
 * journal together. A test prepares local state, wraps a remote node or a record in a task, runs
 * it and compares the boolean result. In these tests true means the change went in cleanly, while
 * false means something local was kept, moved aside or still has to come back. Two rules run
 * through the cases: content that sync does not recognise as its own is never lost, and after a
 * successful update the record matches the item on disk. Errors are expected to leave the user's
 * files where they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "JournalFixture.h"
#include "SyncedItems.h"
#include "cxcrypto/Hash.h"
#include "cxfs/FileOperations.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "sync/CxSyncException.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/persist_to_filesystem/PersistToFilesystem.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync::test {
namespace {

// Base for remote times. Each node adds its number, so node 3 gets 1600000003 and a time taken
// from the wrong node shows up.
constexpr std::int64_t kRemoteTime = 1600000000;

// The text is used only for its size and checksum; the node does not carry it. A local file
// therefore matches the node exactly when it holds the same bytes.
TreeMetadataNode remoteFile(const std::string& path, int n, const std::string& content) {
    return TreeMetadataNode::createFile(cxfs::RelativePath(path), nodeId(n),
                                        FileSize(content.size()), kRemoteTime + n, sha1Of(content),
                                        RemoteUrl(cloudId(n)), fileKey(n), false);
}
// Has no content, so no checksum, address or key is passed.
TreeMetadataNode remoteDirectory(const std::string& path, int n) {
    return TreeMetadataNode::createDirectory(cxfs::RelativePath(path), nodeId(n), kRemoteTime + n,
                                             false);
}

class PersistToFilesystemTest : public SyncedFolderTest {
protected:
    // A file parked in the sync's temporary folder under the node's id.
    cxfs::AbsolutePath park(int n, const std::string& content) {
        const auto path = parked(n);
        // The folder helper takes a path relative to the root, so the name is put together again
        // here; it has to name the same file as parked.
        m_folder.writeFile(kTmpDir.utf8() + "/" + nodeId(n).toString(), content);
        return path;
    }
    // Only computes the path. The node id is the file name, so a parked item can be found again
    // whatever it was called in the locker.
    cxfs::AbsolutePath parked(int n) const {
        return m_folder.root() / kTmpDir / cxfs::Filename(nodeId(n).toString());
    }

    // Builds a new task on each call, so a test can run the same node twice, for instance first
    // read-only and then writable.
    bool update(const TreeMetadataNode& node, bool readOnly = false) {
        return persistToFilesystem(m_folder.root(), UpdateRemoteTask::create(lockerId(), node),
                                   readOnly, m_journal);
    }
    // Takes a record and not a node: a removal is described by what was last synced.
    bool remove(const journal::FileRecord& record) {
        return persistToFilesystem(m_folder.root(), RemoveRemoteTask::create(lockerId(), record),
                                   false, m_journal);
    }

    cxfs::FileInfo info(const std::string& relative) const {
        return cxfs::FileInfo::fromPath(m_folder / relative);
    }
    std::string read(const std::string& relative) const {
        return cxtest::readFile((m_folder / relative).native());
    }

    // The journal holds the node's record for the item now at its path.
    void expectRecorded(const TreeMetadataNode& node) {
        // Looked up by node id, so a record left under an old path is found too and then fails the
        // path check.
        const auto record = m_journal->get_file_record(node.id);
        ASSERT_TRUE(record) << node.path.utf8();
        const auto onDisk = info(node.path.utf8());
        EXPECT_EQ(record->path, node.path);
        // Ties the record to the item now on disk. A record that kept the inode of a replaced file
        // would fail here.
        EXPECT_EQ(record->inode, onDisk.localId);
        EXPECT_EQ(record->file_type, node.type);
        // The record takes the remote time, whatever the clock said when the item was written.
        EXPECT_EQ(record->mod_time, node.modtime);
        EXPECT_EQ(record->file_size, node.size);
        EXPECT_EQ(record->checksum, node.checksum);
        EXPECT_EQ(record->url, node.url);
        EXPECT_EQ(onDisk.vexoId, cxfs::VexoID(lockerId(), node.id));
    }

    // "doc.txt", left as node 1's recorded version, meets a remote change of that node.
    void expectReplacedByTheChangedRemoteFile() {
        // Longer than the "old" that the callers sync first, so size and checksum both differ from
        // the recorded version.
        const auto node = remoteFile("doc.txt", 1, "new content");
        EXPECT_TRUE(update(node));
        EXPECT_TRUE(info("doc.txt").isOffloaded());
        // The local copy was the recorded version, so nothing of the user's was in the way and no
        // conflict copy may appear.
        EXPECT_FALSE(exists("doc_conflict.txt"));
        expectRecorded(node);
    }

    // The same after the user edited it: the edit stays the user's, in a conflict copy.
    void expectALocalEditKeptAsAConflictCopy() {
        // Written after the item was synced, so the bytes no longer match the record although the
        // path does.
        m_folder.writeFile("doc.txt", "local edit");
        const auto node = remoteFile("doc.txt", 1, "new content");
        // The node is still put in place; false reports that the edit had to be moved aside for
        // it.
        EXPECT_FALSE(update(node));
        EXPECT_EQ(read("doc_conflict.txt"), "local edit");
        EXPECT_TRUE(info("doc.txt").isOffloaded());
        expectRecorded(node);
    }
};

// --- remote removals ------------------------------------------------------------------------

TEST_P(PersistToFilesystemTest, RemovalOfAnUnknownNodeChangesNothing) {
    m_folder.writeFile("kept.txt", "mine");
    // The record is built for the call only and never stored. A file that merely has the same path
    // must not be deleted on its account, and with nothing to do the result is true.
    EXPECT_TRUE(remove(fileRecord("kept.txt", 1)));
    EXPECT_EQ(read("kept.txt"), "mine");
}

TEST_P(PersistToFilesystemTest, RemovalDeletesTheRecordedFileAndItsRecord) {
    const auto record = synced("doc.txt", "hello", 1);
    EXPECT_TRUE(remove(record));
    EXPECT_FALSE(exists("doc.txt"));
    EXPECT_FALSE(m_journal->get_file_record(record.path));
}

TEST_P(PersistToFilesystemTest, RemovalUnderAForeignParentLeavesFolderAndJournal) {
    syncedDirectory("d", 1);
    const auto record = synced("d/f.txt", "f", 2);
    // The folder now carries another node's identity: it is not the one the journal knows.
    updateVexoID(info("d"), cxfs::VexoID(lockerId(), nodeId(99)), std::nullopt);
    EXPECT_FALSE(remove(record));
    EXPECT_EQ(read("d/f.txt"), "f");
    // The record survives here, unlike after a failed removal in a known parent, because nothing
    // below the foreign folder may be touched.
    EXPECT_TRUE(m_journal->get_file_record(record.path));
}

TEST_P(PersistToFilesystemTest, FailedRemovalKeepsTheLocalFileButDropsItsRecord) {
    const auto record = synced("doc.txt", "hello", 1);
    // The content no longer matches the record, so deleting the file would destroy the user's
    // work.
    m_folder.writeFile("doc.txt", "edited locally");
    EXPECT_FALSE(remove(record));
    EXPECT_EQ(read("doc.txt"), "edited locally");
    // Without a record the file is a new local item for the next sync: nothing is lost.
    EXPECT_FALSE(m_journal->get_file_record(record.path));
}

TEST_P(PersistToFilesystemTest, FailedFolderRemovalKeepsLocalOnlyEntriesAndDropsAllRecords) {
    const auto folder = syncedDirectory("d", 1);
    synced("d/known.txt", "k", 2);
    synced("d/edited.txt", "e", 3);
    m_folder.writeFile("d/edited.txt", "changed");
    // Has no record at all, so it is not part of what the remote side removed.
    m_folder.writeFile("d/.notes", "local only");
    EXPECT_FALSE(remove(folder));
    // The removal goes as far as it can: the unchanged child goes, and the folder stays only for
    // what remains in it.
    EXPECT_FALSE(exists("d/known.txt"));
    EXPECT_EQ(read("d/edited.txt"), "changed");
    EXPECT_EQ(read("d/.notes"), "local only");
    EXPECT_FALSE(m_journal->get_file_record(folder.path));
    // The records below the folder are dropped with its own, so what stays behind appears as new
    // local items.
    EXPECT_TRUE(m_journal->get_file_records_below_path(folder.path).empty());
}

// --- new remote files -----------------------------------------------------------------------

TEST_P(PersistToFilesystemTest, FileWithoutContentAtHandBecomesAPlaceholder) {
    const auto node = remoteFile("new.txt", 1, "remote content");
    EXPECT_TRUE(update(node));
    const auto placeholder = info("new.txt");
    EXPECT_TRUE(placeholder.isOffloaded());
    // The size comes from the stored attribute; the file itself is checked to be empty below.
    EXPECT_EQ(placeholder.size, node.size);
    EXPECT_EQ(placeholder.modTime, node.modtime);
    EXPECT_EQ(std::filesystem::file_size((m_folder / "new.txt").native()), 0u);
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, PlaceholderTakesThePinStateOfAPinnedFolder) {
    syncedDirectory("pinned", 1);
    // Pins the folder and gives it its own identity again, so it still counts as the recorded
    // parent when the file arrives.
    updateVexoAttributes(info("pinned"), cxfs::VexoID(lockerId(), nodeId(1)),
                         cxfs::PinState::Pinned, FileSize(0), std::nullopt);
    EXPECT_TRUE(update(remoteFile("pinned/a.txt", 2, "a")));
    EXPECT_EQ(info("pinned/a.txt").pinState, cxfs::PinState::Pinned);
}

// One kind of parked item, and whether it may be used for the node instead of a new placeholder.
struct ParkedCase {
    const char* name;
    bool offloaded;       // the parked file is a placeholder of the node
    const char* content;  // of a parked file with content
    bool movedIntoPlace;
};

TEST_P(PersistToFilesystemTest, ParkedCopyIsMovedIntoPlaceWhenItIsTheNode) {
    // "remote content" and "remote CONTENT" are both 14 bytes long, so the third case can be told
    // apart only by its checksum. The last one, with 5 bytes, already differs in size.
    const ParkedCase cases[] = {
        {"same content", false, "remote content", true},
        {"placeholder", true, "", true},
        {"same size, other content", false, "remote CONTENT", false},
        {"other size", false, "short", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder and one journal, so each gets its own node and its own file
        // name.
        ++n;
        const auto name = "f" + std::to_string(n) + ".txt";
        const auto node = remoteFile(name, n, "remote content");
        if (c.offloaded) {
            // Made from the node itself, so its identity, size and time match and it may be moved
            // like real content.
            const auto placeholder = createOffloadFile(m_folder.root(), parked(n), lockerId(), node,
                                                       cxfs::PinState::Unpinned);
            EXPECT_TRUE(placeholder.isOffloaded());
        } else {
            park(n, c.content);
        }
        // Taken before the update, because the item may no longer be at the parked path
        // afterwards.
        const auto parkedId = cxfs::FileInfo::fromPath(parked(n)).localId;

        EXPECT_TRUE(update(node));
        const auto placed = info(name);
        // A move keeps the local id, while a copy or a new placeholder gets another. A rejected
        // item stays parked, so its id cannot have been handed out again.
        EXPECT_EQ(placed.localId == parkedId, c.movedIntoPlace);
        EXPECT_EQ(std::filesystem::exists(parked(n).native()), !c.movedIntoPlace);
        // The result is a placeholder in two ways: the parked one was moved, or the parked item
        // was rejected and a new one was made. Only the first case ends with real content.
        EXPECT_EQ(placed.isOffloaded(), c.offloaded || !c.movedIntoPlace);
        if (c.movedIntoPlace && !c.offloaded) {
            EXPECT_EQ(read(name), "remote content");
        }
        EXPECT_EQ(placed.modTime, node.modtime);
        expectRecorded(node);
    }
}

TEST_P(PersistToFilesystemTest, SameContentAtTheDestinationIsTakenOver) {
    // A plain file without identity or record, but with exactly the remote bytes.
    m_folder.writeFile("same.txt", "remote content");
    const auto before = info("same.txt");
    const auto node = remoteFile("same.txt", 1, "remote content");
    EXPECT_TRUE(update(node));
    const auto after = info("same.txt");
    // The file is adopted in place: same local id, content kept, and only identity, time and
    // record are added.
    EXPECT_EQ(after.localId, before.localId);
    EXPECT_FALSE(after.isOffloaded());
    EXPECT_EQ(read("same.txt"), "remote content");
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, OtherFileInTheWayIsKeptAsAConflictCopy) {
    m_folder.writeFile("report.pdf", "the user's own");
    // Takes the first conflict name, so the next copy must use a numbered one,
    // "report_conflict(1).pdf". The earlier copy must not be overwritten.
    m_folder.writeFile("report_conflict.pdf", "an earlier conflict");
    const auto node = remoteFile("report.pdf", 1, "remote content");
    EXPECT_FALSE(update(node));
    EXPECT_EQ(read("report_conflict.pdf"), "an earlier conflict");
    EXPECT_EQ(read("report_conflict(1).pdf"), "the user's own");
    EXPECT_TRUE(info("report.pdf").isOffloaded());
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, ReadOnlyLockerRefusesToMoveTheUsersFile) {
    m_folder.writeFile("report.pdf", "the user's own");
    const auto node = remoteFile("report.pdf", 1, "remote content");
    // Moving the user's file aside would itself be a change that a read-only locker does not
    // allow, so the update throws where it would otherwise return false.
    EXPECT_CX_THROW(update(node, true), CxSyncException, 110,
                    fmt::format("Could not add task '{}' to locker, because write rights are "
                                "missing.",
                                UpdateRemoteTask::create(lockerId(), node)->toString()));
    EXPECT_EQ(read("report.pdf"), "the user's own");
    EXPECT_FALSE(exists("report_conflict.pdf"));
    // The refusal comes before anything is recorded. A record here would claim that the node is in
    // place.
    EXPECT_FALSE(m_journal->get_file_record(node.id));
}

TEST_P(PersistToFilesystemTest, FolderOrForeignPlaceholderInTheWayOfAFileIsKept) {
    // Creates the folder "a" on the way, and the remote file of the same name then meets it.
    m_folder.writeFile("a/inside.txt", "in a folder");
    EXPECT_FALSE(update(remoteFile("a", 1, "remote a")));
    // The folder is moved as a whole, so its content keeps its place inside it.
    EXPECT_EQ(read("a_conflict/inside.txt"), "in a folder");
    EXPECT_TRUE(info("a").isOffloaded());

    // A placeholder of another locker's node.
    const auto foreign = remoteFile("b", 9, "other");
    const auto otherLocker =
        journal::internal::uuidFromText<cxuuid::LockerID>("11111111-2222-4333-8444-555555555555");
    // A placeholder, but with another locker's id and node 9. It is not this node's, so it must
    // not be reused or overwritten.
    createOffloadFile(m_folder.root(), m_folder / "b", otherLocker, foreign,
                      cxfs::PinState::Unspecified);
    const auto node = remoteFile("b", 2, "remote b");
    EXPECT_FALSE(update(node));
    EXPECT_TRUE(exists("b_conflict"));
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, PlaceholderOfTheNodeStaysAndKeepsItsPinState) {
    const auto old = remoteFile("p.txt", 1, "old");
    const auto placeholder = createOffloadFile(m_folder.root(), m_folder / "p.txt", lockerId(), old,
                                               cxfs::PinState::Pinned);
    // The record uses the local id of the placeholder just made, so the journal recognises the
    // item at this path as node 1.
    m_journal->set_file_record(journal::FileRecord::createFile(
        old.path, old.id, old.size, placeholder.localId, old.modtime, *old.checksum, *old.url));

    const auto node = remoteFile("p.txt", 1, "new and longer");
    EXPECT_TRUE(update(node));
    const auto after = info("p.txt");
    // The placeholder is updated in place: size, time and identity are rewritten while the local
    // id and the user's Pinned choice stay. Size goes from 3 to 14 bytes here.
    EXPECT_EQ(after.localId, placeholder.localId);
    EXPECT_TRUE(after.isOffloaded());
    EXPECT_EQ(after.pinState, cxfs::PinState::Pinned);
    EXPECT_EQ(after.size, node.size);
    EXPECT_EQ(after.modTime, node.modtime);
    expectRecorded(node);
}

// --- changed remote files -------------------------------------------------------------------

TEST_P(PersistToFilesystemTest, ChangedRemoteFileReplacesTheUnchangedLocalCopy) {
    synced("doc.txt", "old", 1);
    expectReplacedByTheChangedRemoteFile();
}

TEST_P(PersistToFilesystemTest, ChangedRemoteFileKeepsALocalEditAsAConflictCopy) {
    synced("doc.txt", "old", 1);
    expectALocalEditKeptAsAConflictCopy();
}

// An onload killed after it swapped the content in, before the record took the new local id,
// leaves the recorded version at its place under a local id the journal does not know.
class RecordedVersionUnderAnotherLocalId : public PersistToFilesystemTest {
protected:
    journal::FileRecord swappedIn(const std::string& relative, const std::string& content, int n) {
        const auto record = synced(relative, content, n);
        // Written while the original still exists, so the two files are sure to have different
        // local ids.
        m_folder.writeFile(relative + ".swap", content);
        // Gives the second file the recorded identity and time, so apart from its local id it
        // matches the record.
        updateVexoID(info(relative + ".swap"), recordVexoId(record, lockerId()), record.mod_time);
        // The rename replaces the original at its path, and the second file's local id comes with
        // it.
        std::filesystem::rename((m_folder / (relative + ".swap")).native(),
                                (m_folder / relative).native());
        // Guards the set-up itself: without another local id under the same identity, the tests
        // built on it would prove nothing.
        EXPECT_NE(info(relative).localId, record.inode);
        EXPECT_EQ(info(relative).vexoId, recordVexoId(record, lockerId()));
        return record;
    }
};

TEST_P(RecordedVersionUnderAnotherLocalId, IsReplacedByTheChangedRemoteFile) {
    swappedIn("doc.txt", "old", 1);
    expectReplacedByTheChangedRemoteFile();
}

TEST_P(RecordedVersionUnderAnotherLocalId, MovesWithTheRemoteFile) {
    swappedIn("a.txt", "content", 1);
    // Read before the update. The moved file must keep this local id, not the recorded one, which
    // belonged to the replaced file.
    const auto moved = info("a.txt");
    const auto node = remoteFile("b.txt", 1, "content");
    EXPECT_TRUE(update(node));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(read("b.txt"), "content");
    EXPECT_EQ(info("b.txt").localId, moved.localId);
    expectRecorded(node);
}

TEST_P(RecordedVersionUnderAnotherLocalId, GoesWithTheRemoteRemoval) {
    // The removal gets the record with the outdated local id; identity and content are enough to
    // recognise the file.
    const auto record = swappedIn("doc.txt", "old", 1);
    EXPECT_TRUE(remove(record));
    EXPECT_FALSE(exists("doc.txt"));
    EXPECT_FALSE(m_journal->get_file_record(record.path));
}

// The identity alone is not the recorded version: an edit stays the user's.
TEST_P(RecordedVersionUnderAnotherLocalId, EditedIsKeptAsAConflictCopy) {
    swappedIn("doc.txt", "old", 1);
    expectALocalEditKeptAsAConflictCopy();
}

TEST_P(PersistToFilesystemTest, UnchangedFileIsOnlyRestamped) {
    const auto record = synced("doc.txt", "same", 1);
    // Same bytes, but the time and address come from the remote node, so attributes and record
    // need new values while the content stays.
    auto node = remoteFile("doc.txt", 1, "same");
    EXPECT_TRUE(update(node));
    const auto after = info("doc.txt");
    EXPECT_EQ(after.localId, record.inode);
    EXPECT_EQ(read("doc.txt"), "same");
    EXPECT_EQ(after.modTime, node.modtime);
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, RemotelyMovedFileIsMovedWithItsContent) {
    syncedDirectory("from", 1);
    syncedDirectory("to", 2);
    const auto record = synced("from/a.txt", "content", 3);
    const auto node = remoteFile("to/b.txt", 3, "content");
    EXPECT_TRUE(update(node));
    EXPECT_FALSE(exists("from/a.txt"));
    EXPECT_EQ(read("to/b.txt"), "content");
    // The same local id shows that the file itself was moved and not replaced by a placeholder,
    // which would lose the local content.
    EXPECT_EQ(info("to/b.txt").localId, record.inode);
    EXPECT_FALSE(m_journal->get_file_record(record.path));
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, RemotelyMovedFileMovesTheUsersFileAsideFirst) {
    const auto record = synced("a.txt", "content", 1);
    m_folder.writeFile("b.txt", "the user's");
    const auto node = remoteFile("b.txt", 1, "content");
    // The read-only attempt must fail before the first move, so both files are still at their
    // places and the same node can be applied again below.
    EXPECT_THROW(update(node, true), CxSyncException);
    EXPECT_EQ(read("b.txt"), "the user's");
    EXPECT_EQ(read("a.txt"), "content");

    EXPECT_FALSE(update(node));
    // The user's file leaves the destination first; a rename straight onto "b.txt" would overwrite
    // it.
    EXPECT_EQ(read("b_conflict.txt"), "the user's");
    EXPECT_EQ(read("b.txt"), "content");
    EXPECT_EQ(info("b.txt").localId, record.inode);
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, OldCopyOfAnotherNodeAtTheDestinationIsParked) {
    // The remote tree replaced node 1 at this path by node 2; node 1's task comes later.
    const auto old = synced("doc.txt", "old", 1);
    const auto node = remoteFile("doc.txt", 2, "new");
    EXPECT_TRUE(update(node));
    // The unchanged copy goes to the temporary folder under the id of node 1, where a later update
    // of that node can pick it up. It is sync's own copy, so the result stays true and no conflict
    // copy is made.
    EXPECT_EQ(cxtest::readFile(parked(1).native()), "old");
    // Node 1 is no longer at any recorded place, so its record has to go before its path can
    // belong to node 2.
    EXPECT_FALSE(m_journal->get_file_record(old.node_id));
    EXPECT_TRUE(info("doc.txt").isOffloaded());
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, EditedOldCopyOfAnotherNodeStaysInSight) {
    synced("doc.txt", "old", 1);
    m_folder.writeFile("doc.txt", "edited");
    const auto node = remoteFile("doc.txt", 2, "new");
    EXPECT_FALSE(update(node));
    // An edited file must not be parked: there it would be hidden from the user. It gets a visible
    // conflict name instead, and the result is false.
    EXPECT_FALSE(std::filesystem::exists(parked(1).native()));
    EXPECT_EQ(read("doc_conflict.txt"), "edited");
    expectRecorded(node);
}

// Linux peers keep names that differ only in letter case apart; so does every volume here.
TEST_P(PersistToFilesystemTest, NamesDifferingOnlyInCaseLandSideBySide) {
    syncedDirectory("d", 1);
    const auto upper = remoteFile("d/Report.txt", 2, "upper");
    const auto lower = remoteFile("d/report.txt", 3, "lower");
    EXPECT_TRUE(update(upper));
    // With names matched regardless of case, this update would find the first file in its way and
    // return false.
    EXPECT_TRUE(update(lower));
    expectRecorded(upper);
    expectRecorded(lower);
    EXPECT_NE(info("d/Report.txt").localId, info("d/report.txt").localId);
}

// --- remote directories ---------------------------------------------------------------------

TEST_P(PersistToFilesystemTest, NewDirectoryIsCreatedWithItsIdentity) {
    const auto node = remoteDirectory("photos", 1);
    EXPECT_TRUE(update(node));
    EXPECT_TRUE(info("photos").isDirectory());
    expectRecorded(node);
    // A file is accepted only below a recorded parent, so this also shows that the new folder can
    // take children at once.
    EXPECT_TRUE(update(remoteFile("photos/a.jpg", 2, "jpeg")));
}

TEST_P(PersistToFilesystemTest, NewDirectoryReplacesWhatAKilledSyncLeftStaged) {
    // The staging name is the node id with ".folder" appended, so a second attempt for the same
    // node meets the leftovers of the first.
    const auto staged = kTmpDir.utf8() + "/" + nodeId(1).toString() + ".folder";
    m_folder.writeFile(staged + "/half.txt", "left by a killed sync");
    const auto node = remoteDirectory("photos", 1);
    EXPECT_TRUE(update(node));
    expectRecorded(node);
    // The leftovers must not travel into the locker with the new folder, nor may they count as a
    // conflict.
    EXPECT_FALSE(exists("photos/half.txt"));
    EXPECT_FALSE(exists(staged));
    EXPECT_FALSE(exists("photos_conflict"));
}

TEST_P(PersistToFilesystemTest, ExistingDirectoryOfTheNodeIsOnlyRecorded) {
    const auto record = syncedDirectory("d", 1);
    // A pin state that differs from the default, so that losing it while the folder is recorded
    // again would be noticed.
    updateVexoAttributes(info("d"), cxfs::VexoID(lockerId(), nodeId(1)), cxfs::PinState::Unpinned,
                         FileSize(0), std::nullopt);
    const auto node = remoteDirectory("d", 1);
    EXPECT_TRUE(update(node));
    EXPECT_EQ(info("d").localId, record.inode);
    EXPECT_EQ(info("d").pinState, cxfs::PinState::Unpinned);
    EXPECT_EQ(m_journal->get_file_record(node.id)->mod_time, node.modtime);
}

TEST_P(PersistToFilesystemTest, RenamedDirectoryMovesWithItsContentAndRecords) {
    const auto folder = syncedDirectory("old", 1);
    synced("old/a.txt", "a", 2);
    syncedDirectory("old/sub", 3);
    synced("old/sub/b.txt", "b", 4);
    const auto node = remoteDirectory("new", 1);
    EXPECT_TRUE(update(node));
    EXPECT_FALSE(exists("old"));
    EXPECT_EQ(read("new/sub/b.txt"), "b");
    // One rename moves the folder with everything below it, so its local id stays.
    EXPECT_EQ(info("new").localId, folder.inode);
    expectRecorded(node);
    // No task comes for the children, so their record paths have to be rewritten with the
    // folder's: "old/sub/b.txt" becomes "new/sub/b.txt".
    EXPECT_EQ(m_journal->get_file_record(nodeId(4))->path, cxfs::RelativePath("new/sub/b.txt"));
    EXPECT_EQ(m_journal->get_file_record(nodeId(2))->path, cxfs::RelativePath("new/a.txt"));
    EXPECT_TRUE(m_journal->get_file_records_below_path(cxfs::RelativePath("old")).empty());
}

TEST_P(PersistToFilesystemTest, RenamedDirectoryMovesAForeignFolderAsideFirst) {
    syncedDirectory("old", 1);
    synced("old/a.txt", "a", 2);
    m_folder.writeFile("new/mine.txt", "the user's");
    const auto node = remoteDirectory("new", 1);
    // The folder already at "new" is not merged with the moved one; it goes to the conflict name,
    // which is why the result is false.
    EXPECT_FALSE(update(node));
    EXPECT_EQ(read("new_conflict/mine.txt"), "the user's");
    EXPECT_EQ(read("new/a.txt"), "a");
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, CopyOfAMovedFolderCarryingItsIdentityIsKept) {
    // A copy that kept the attributes (cp -a) sits where the folder moves to.
    syncedDirectory("x", 5);
    m_folder.writeFile("y/mine.txt", "the user's");
    // "y" now claims to be node 5 as well, but the journal ties that node to "x". Identity alone
    // must not make "y" pass for the moved folder.
    updateVexoID(info("y"), cxfs::VexoID(lockerId(), nodeId(5)), std::nullopt);
    const auto node = remoteDirectory("y", 5);
    EXPECT_CX_THROW(update(node, true), CxSyncException, 110,
                    fmt::format("Could not add task '{}' to locker, because write rights are "
                                "missing.",
                                UpdateRemoteTask::create(lockerId(), node)->toString()));
    EXPECT_EQ(read("y/mine.txt"), "the user's");
    // The refusal comes before the move, so the real folder is still at its old place for the
    // second attempt.
    EXPECT_TRUE(exists("x"));

    EXPECT_FALSE(update(node));
    EXPECT_EQ(read("y_conflict/mine.txt"), "the user's");
    // The folder recorded for node 5 has moved to "y", and the copy with the user's file has made
    // way for it.
    EXPECT_FALSE(exists("x"));
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, FileInTheWayOfADirectoryIsKept) {
    m_folder.writeFile("d", "a file");
    const auto node = remoteDirectory("d", 1);
    EXPECT_FALSE(update(node));
    EXPECT_EQ(read("d_conflict"), "a file");
    expectRecorded(node);
}

TEST_P(PersistToFilesystemTest, RecreatedDirectoryDropsTheOldRecordsBelowIt) {
    const auto folder = syncedDirectory("d", 1);
    synced("d/a.txt", "a", 2);
    // Only the disk loses the folder; the records for it and for "d/a.txt" stay behind.
    std::filesystem::remove_all((m_folder / "d").native());
    const auto node = remoteDirectory("d", 1);
    // The content comes back with its own tasks; this pass is not clean.
    EXPECT_FALSE(update(node));
    expectRecorded(node);
    // The new folder is empty. Keeping the old record would make the missing "d/a.txt" look like a
    // local deletion.
    EXPECT_TRUE(m_journal->get_file_records_below_path(folder.path).empty());
}

// --- errors ---------------------------------------------------------------------------------

TEST_P(PersistToFilesystemTest, ParentNotInTheJournalFails) {
    // The folder exists on disk but has no record. The journal decides whether a parent is known,
    // not the disk.
    m_folder.makeDirectory("unknown");
    const auto node = remoteFile("unknown/a.txt", 1, "a");
    EXPECT_CX_THROW(update(node), CxSyncException, 31,
                    fmt::format("Parent directory of task '{}' is not persisted in journal",
                                UpdateRemoteTask::create(lockerId(), node)->toString()));
    EXPECT_FALSE(exists("unknown/a.txt"));
}

TEST_P(PersistToFilesystemTest, PredecessorOfTheOtherKindFails) {
    // Node 1 is recorded as a file, and the remote side now calls the same node a directory. One
    // node cannot change its kind, so this is an error and not a conflict, and the file stays.
    synced("x", "a file", 1);
    const auto node = remoteDirectory("x", 1);
    EXPECT_CX_THROW(update(node), CxSyncException, 32,
                    fmt::format("Unexpected predecessor of task '{}' found",
                                UpdateRemoteTask::create(lockerId(), node)->toString()));
    EXPECT_EQ(read("x"), "a file");
}

TEST_P(PersistToFilesystemTest, FileNodeWithoutChecksumFailsBeforeAnyChange) {
    auto node = remoteFile("a.txt", 1, "a");
    // Clears just the checksum; the expected message names both fields that a file record needs.
    node.checksum.reset();
    EXPECT_CX_THROW(update(node), CxSyncException, 80,
                    "Missing fields 'checksum, url', to create FileRecord");
    // The error has to come before the first write: a placeholder without a record would look like
    // a new local item.
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_FALSE(m_journal->get_file_record(node.id));
}

INSTANTIATE_TEST_SUITE_P(Volumes, PersistToFilesystemTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);
// A derived suite needs its own instantiation; the one for the base class does not cover its
// tests.
INSTANTIATE_TEST_SUITE_P(Volumes, RecordedVersionUnderAnotherLocalId,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

}  // namespace
}  // namespace cxsync::test
