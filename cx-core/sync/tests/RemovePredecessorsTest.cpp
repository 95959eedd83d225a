// Deletion of superseded cloud objects at the end of a sync, against the emulator.
#include <gtest/gtest.h>

#include "context/RemovePredecessors.h"
#include "context/TreeMetadataApi.h"
#include "cxfs/FileInfo.h"
#include "support/LogCapture.h"
#include "support/SyncUser.h"
#include "support/TempDir.h"
#include "sync/journal/Journal.h"
#include "sync/tasks/TaskVariants.h"

namespace {

using cxcore::sync::TaskVariant;
using cxsync::journal::FileRecord;

// Runs removePredecessors over hand-built sync tasks, then checks which cloud objects survive and
// how many delete requests reached the emulator. The fixture supplies an empty journal, a tree
// access and helpers that turn object ids into records and tasks. An object that a task gives up
// is expected to go unless the journal, the tree, its icons or an earlier upload in the same list
// still names it. The tree has to be written before the call, because it is one of the sources
// that decide what is kept.
const std::string kDeletes = "/v1/uploaded-objects";

class RemovePredecessorsTest : public ::testing::Test {
protected:
    // The journal database lies beside the locker folder, not in it, so the folder holds nothing
    // but the files a test writes there.
    RemovePredecessorsTest() {
        std::filesystem::create_directories(m_dir.path() / "locker");
        m_journal = std::make_shared<cxsync::journal::Journal>(
            cxfs::AbsolutePath(m_dir.path() / "journal.db"), m_locker);
    }

    // Builds the tree access once the locker's tree is final.
    std::unique_ptr<cxcore::sync::TreeMetadataApi> tree(
        const cxcore::vaults_v2::VaultsTree& tree = synctest::rootOnlyTree()) {
        m_user.writeTree(m_locker, tree);
        return std::make_unique<cxcore::sync::TreeMetadataApi>(m_locker, folder(), m_user.account,
                                                               m_user.vaults);
    }
    cxfs::AbsolutePath folder() const { return cxfs::AbsolutePath(m_dir.path() / "locker"); }
    // Puts a real file on disk first, because FileInfo::fromPath describes an existing path. The
    // text "content" is 7 bytes long, the same size that record() states.
    cxfs::FileInfo file(const std::string& name) const {
        const auto path = m_dir.path() / "locker" / name;
        cxtest::writeFile(path, "content");
        return cxfs::FileInfo::fromPath(cxfs::AbsolutePath(path));
    }
    // Draws a new node id on every call, so two records that share a path or an object still stand
    // for different nodes.
    FileRecord record(const std::string& path, const cxuuid::CloudFileID& id) const {
        return FileRecord::createFile(cxfs::RelativePath(path),
                                      cxuuid::NodeID(cxuuid::makeUuidV4()), cxsync::FileSize(7),
                                      cxsync::LocalFileId(1), 5, cxsync::Sha1(), id);
    }
    // The predecessor record carries the object from before the change and the upload info the one
    // after it. Passing the same id twice describes a change that kept its object.
    TaskVariant modify(const std::string& name, const cxuuid::CloudFileID& before,
                       const cxuuid::CloudFileID& after) const {
        cxsync::FileKey key;
        return cxsync::LocalTaskVariant(
            cxsync::ModifyLocalTask::create(m_locker, folder(), file(name), cxsync::Sha1(),
                                            record(name, before), cxsync::UploadInfo(key, after)));
    }
    TaskVariant remove(const FileRecord& predecessor) const {
        return cxsync::LocalTaskVariant(cxsync::RemoveLocalTask::create(m_locker, predecessor));
    }
    // Counts requests, not objects: one request can carry many ids, so two deleted objects may add
    // just 1 here.
    std::size_t deletes() const { return m_user.requests(kDeletes, "DELETE").size(); }

    synctest::SyncUser m_user;
    // The initialiser calls m_user, so m_user has to stay declared above it; members are built in
    // the order of their declaration.
    cxuuid::LockerID m_locker = m_user.createLocker(synctest::rootOnlyTree());
    cxtest::TempDir m_dir;
    std::shared_ptr<cxsync::journal::Journal> m_journal;
};

TEST_F(RemovePredecessorsTest, ReplacedAndRemovedObjectsAreDeleted) {
    const auto before = m_user.seedObject(m_locker);
    const auto after = m_user.seedObject(m_locker);
    const auto removed = m_user.seedObject(m_locker);
    cxtest::LogCapture log({"sync"});
    cxcore::sync::removePredecessors({modify("a", before, after), remove(record("b", removed))},
                                     m_journal, *tree(), m_user.cloud);
    EXPECT_FALSE(m_user.objectExists(before));
    EXPECT_FALSE(m_user.objectExists(removed));
    EXPECT_TRUE(m_user.objectExists(after));
    // Both ids, one from a modification and one from a removal, travel in a single request, while
    // the log line below counts the 2 objects.
    EXPECT_EQ(deletes(), 1u);
    EXPECT_NE(log.text().find("Removed successful '2' cloud storage objects"), std::string::npos);
}

TEST_F(RemovePredecessorsTest, ReuseOfThePreviousObjectDeletesNothing) {
    const auto same = m_user.seedObject(m_locker);
    cxcore::sync::removePredecessors({modify("a", same, same)}, m_journal, *tree(), m_user.cloud);
    EXPECT_TRUE(m_user.objectExists(same));
    EXPECT_EQ(deletes(), 0u);
}

TEST_F(RemovePredecessorsTest, ObjectOfAnotherJournalRecordIsKept) {
    const auto shared = m_user.seedObject(m_locker);
    // A third path, outside both tasks, refers to the object. This record alone must hold it back,
    // although one task replaces it and the other removes it.
    m_journal->set_file_record(record("copy", shared));
    cxcore::sync::removePredecessors(
        {modify("a", shared, m_user.seedObject(m_locker)), remove(record("b", shared))}, m_journal,
        *tree(), m_user.cloud);
    EXPECT_TRUE(m_user.objectExists(shared));
    EXPECT_EQ(deletes(), 0u);
}

TEST_F(RemovePredecessorsTest, ObjectsTheTreeOrTheIconsStillPointAtAreKept) {
    const auto inRecycleBin = m_user.seedObject(m_locker);
    const auto icons = m_user.seedObject(m_locker);
    const auto gone = m_user.seedObject(m_locker);
    auto vaultsTree = synctest::rootOnlyTree();
    auto node = synctest::fileNode("bin.txt", inRecycleBin);
    // The node counts as deleted but still names its object, so a file in the recycle bin keeps
    // its content.
    node.isDeleted = true;
    vaultsTree.tree.emplace(node.path, node);
    // The icons object hangs on the tree itself and not on a node, so looking through the nodes
    // alone would miss it. The id is all that matters here; the other fields stay empty.
    vaultsTree.icons = cxsync::IconsReference(icons, {}, {}, {});
    cxcore::sync::removePredecessors({remove(record("bin.txt", inRecycleBin)),
                                      remove(record("icons", icons)), remove(record("c", gone))},
                                     m_journal, *tree(vaultsTree), m_user.cloud);
    EXPECT_TRUE(m_user.objectExists(inRecycleBin));
    EXPECT_TRUE(m_user.objectExists(icons));
    // The control: without an object that does disappear, the two checks above would also pass if
    // nothing had been deleted at all.
    EXPECT_FALSE(m_user.objectExists(gone));
}

TEST_F(RemovePredecessorsTest, ObjectUploadedByAnEarlierTaskIsKeptFromALaterOne) {
    const auto uploaded = m_user.seedObject(m_locker);
    cxsync::FileKey key;
    const TaskVariant add = cxsync::LocalTaskVariant(cxsync::AddLocalTask::create(
        m_locker, folder(), file("new"), cxsync::Sha1(), cxsync::UploadInfo(key, uploaded)));
    // Neither the journal nor the tree names this object, so the add task at the front of the list
    // is the only thing that can keep it from the removal behind it.
    cxcore::sync::removePredecessors({add, remove(record("old", uploaded))}, m_journal, *tree(),
                                     m_user.cloud);
    EXPECT_TRUE(m_user.objectExists(uploaded));
}

TEST_F(RemovePredecessorsTest, OnlyRemoteTasksMakeNoRequestAndNoLog) {
    const auto object = m_user.seedObject(m_locker);
    cxtest::LogCapture log({"sync"});
    const TaskVariant remote =
        cxsync::RemoteTaskVariant(cxsync::RemoveRemoteTask::create(m_locker, record("r", object)));
    cxcore::sync::removePredecessors({remote}, m_journal, *tree(), m_user.cloud);
    EXPECT_TRUE(m_user.objectExists(object));
    EXPECT_EQ(deletes(), 0u);
    // The searched words occur in the success message and in the failure message alike, so this
    // rules out both.
    EXPECT_EQ(log.text().find("cloud storage objects"), std::string::npos);
}

TEST_F(RemovePredecessorsTest, RemovedFolderDeletesItsChildrenInBatchesOf200) {
    // These ids are random and belong to no stored object; the test is about the number of
    // requests. 450 ids make batches of 200, 200 and 50, hence 3.
    const auto ids = [&] {
        std::vector<FileRecord> children;
        for (int i = 0; i < 450; ++i) {
            children.push_back(
                record("dir/f" + std::to_string(i), cxuuid::CloudFileID(cxuuid::makeUuidV4())));
        }
        return children;
    }();
    auto task = cxsync::RemoveLocalTask::create(
        m_locker, FileRecord(cxfs::RelativePath("dir"), cxuuid::NodeID(cxuuid::makeUuidV4()),
                             cxsync::FileSize(0), cxsync::LocalFileId(2), 0,
                             cxsync::NodeType::directory, std::nullopt, std::nullopt));
    task->addRemovedChildren(ids);
    cxcore::sync::removePredecessors({cxsync::LocalTaskVariant(task)}, m_journal, *tree(),
                                     m_user.cloud);
    EXPECT_EQ(deletes(), 3u);
}

TEST_F(RemovePredecessorsTest, FailedDeletionIsLoggedWithTheWholeCountAndSwallowed) {
    std::vector<FileRecord> children;
    // The list's size before each push serves as the file name, giving d/0 to d/249. The 250 ids
    // split into a batch of 200 and one of 50.
    for (const auto& id : m_user.seedObjects(m_locker, 250)) {
        children.push_back(record("d/" + std::to_string(children.size()), id));
    }
    auto task = cxsync::RemoveLocalTask::create(
        m_locker, FileRecord(cxfs::RelativePath("d"), cxuuid::NodeID(cxuuid::makeUuidV4()),
                             cxsync::FileSize(0), cxsync::LocalFileId(2), 0,
                             cxsync::NodeType::directory, std::nullopt, std::nullopt));
    task->addRemovedChildren(children);
    // Built ahead of the fault and the log capture, so both cover the deletion alone.
    auto access = tree();
    // The first batch goes through, the second is refused.
    m_user.fault({{"method", "DELETE"}, {"path", kDeletes}, {"attempts", {2}}, {"status", 403}});
    cxtest::LogCapture log({"sync"});
    EXPECT_NO_THROW(cxcore::sync::removePredecessors({cxsync::LocalTaskVariant(task)}, m_journal,
                                                     *access, m_user.cloud));
    // The message gives all 250 objects although the first 200 are already gone: the count is that
    // of the whole call, not of the refused batch.
    EXPECT_NE(log.text().find("Failed to remove 250 cloud storage objects"), std::string::npos);
    // Child 0 falls in the accepted first batch and child 249 in the refused second one, which
    // relies on the batches following the order of the children.
    EXPECT_FALSE(m_user.objectExists(std::get<cxuuid::CloudFileID>(*children[0].url)));
    EXPECT_TRUE(m_user.objectExists(std::get<cxuuid::CloudFileID>(*children[249].url)));
}

}  // namespace
