/*
 * Checks the task objects that describe one local or remote change: which identity they take, how
 * they compare a scanned item with its journal record, and what their text shows. Local tasks are
 * built from a hand-made file info or a journal record, remote ones from a tree node or a record.
 * Upload details and removed children are added to a task after its creation, so the tests also
 * fix what repeated calls do.
 */
#include <gtest/gtest.h>

#include <string>

#include "JournalFixture.h"
#include "cxcrypto/Helper.h"
#include "cxfs/FileInfo.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync::test {
namespace {

// A made-up root; the infos below it are filled by hand and not read from disk.
const cxfs::AbsolutePath kLocker("/lockers/one");

// Fills just the three fields these tests depend on: path, type and local id. The others keep
// their defaults.
cxfs::FileInfo scanned(const std::string& relative, cxfs::FileType type, std::uint64_t inode) {
    cxfs::FileInfo info;
    info.path = kLocker / cxfs::RelativePath(relative);
    info.type = type;
    info.localId = cxfs::TypeLocalFileID(inode);
    return info;
}

// Two tasks for the same item and content still get different node ids, since an added item has no
// earlier identity to keep. The path they carry is relative: /lockers/one/a/x becomes a/x.
TEST(SyncTasksTest, AddTasksDrawFreshNodeIds) {
    const auto info = scanned("a/x", cxfs::FileType::File, 7);
    const auto first = AddLocalTask::create(lockerId(), kLocker, info, sha1(1), std::nullopt);
    const auto second = AddLocalTask::create(lockerId(), kLocker, info, sha1(1), std::nullopt);
    EXPECT_NE(first->nodeId(), second->nodeId());
    EXPECT_EQ(first->path(), cxfs::RelativePath("a/x"));
    EXPECT_EQ(first->toString(), "AddLocal(path: 'a/x', file type: 'file')");
    // A directory has no content to hash, so the checksum is left empty.
    EXPECT_EQ(AddLocalTask::create(lockerId(), kLocker, scanned("d", cxfs::FileType::Directory, 8),
                                   std::nullopt, std::nullopt)
                  ->toString(),
              "AddLocal(path: 'd', file type: 'directory')");
}

// The path of a task is stored relative to the locker, and /elsewhere/x has no such form below
// /lockers/one.
TEST(SyncTasksTest, ItemOutsideTheLockerIsRefused) {
    cxfs::FileInfo info;
    info.path = cxfs::AbsolutePath("/elsewhere/x");
    EXPECT_ANY_THROW(AddLocalTask::create(lockerId(), kLocker, info, std::nullopt, std::nullopt));
}

// The scanned item is compared with its record, whose inode is 1000 plus the number given. Inode
// 1007 therefore matches record 7 and only the path differs, while 99 does not match and counts as
// a changed local id.
TEST(SyncTasksTest, ModifyTaskKeepsItsIdentityAndSeesMovesAndCaseChanges) {
    const auto moved =
        ModifyLocalTask::create(lockerId(), kLocker, scanned("b/x", cxfs::FileType::File, 1007),
                                sha1(7), fileRecord("a/x", 7), std::nullopt);
    EXPECT_TRUE(moved->pathChanged());
    EXPECT_FALSE(moved->localIdChanged());
    EXPECT_EQ(moved->nodeId(), nodeId(7));
    // The two paths differ only in the case of one letter, which still has to count as a path
    // change.
    const auto recased =
        ModifyLocalTask::create(lockerId(), kLocker, scanned("Report", cxfs::FileType::File, 99),
                                sha1(7), fileRecord("report", 7), std::nullopt);
    EXPECT_TRUE(recased->pathChanged());
    EXPECT_TRUE(recased->localIdChanged());
    EXPECT_EQ(moved->toString(),
              "ModifyLocal(path: 'b/x', file type: 'file', node id: "
              "'00000000-0000-4000-8000-000000000007')");
}

TEST(SyncTasksTest, UploadInfoIsAbsentUntilSetAndALaterOneReplaces) {
    const auto task = AddLocalTask::create(
        lockerId(), kLocker, scanned("x", cxfs::FileType::File, 1), sha1(1), std::nullopt);
    EXPECT_FALSE(task->uploadInfo());
    task->setUploadInfo(UploadInfo(cloudId(1)));
    // Replaces the whole value and does not merge: afterwards the key is present and the id is the
    // second one, with nothing left of the first.
    task->setUploadInfo(UploadInfo(fileKey(3), cloudId(2)));
    ASSERT_TRUE(task->uploadInfo());
    EXPECT_TRUE(task->uploadInfo()->complete());
    EXPECT_EQ(task->uploadInfo()->file_id, cloudId(2));
}

TEST(SyncTasksTest, UploadInfoTextShowsNoKeyMaterial) {
    // Without a file key the info is incomplete, and the text says absent instead of leaving the
    // field out.
    const UploadInfo incomplete(cloudId(1));
    EXPECT_FALSE(incomplete.complete());
    EXPECT_EQ(incomplete.toString(),
              "UploadInfo(file_key = 'absent', file_id = 'c0000000-0000-4000-8000-000000000001', "
              "reused_from = '')");

    const FileKey key = fileKey(0x41);
    // The third argument names the node whose cloud object is reused; it is what fills reused_from
    // in the text.
    const UploadInfo complete(key, cloudId(1), cxfs::VexoID(lockerId(), nodeId(2)));
    const std::string text = complete.toString();
    EXPECT_NE(text.find("file_key = 'present'"), std::string::npos) << text;
    EXPECT_NE(text.find("reused_from = 'VexoID(locker_id = '"), std::string::npos) << text;
    // Neither the raw bytes nor any usual text form of key, IV or tag.
    for (const auto& part :
         {std::span<const std::uint8_t>(key.key), std::span<const std::uint8_t>(key.iv),
          std::span<const std::uint8_t>(key.tag)}) {
        const auto bytes = std::as_bytes(part);
        // Looks for the first eight characters only, so that a shortened print would be found too.
        EXPECT_EQ(text.find(cxcrypto::helper::toBase64(bytes).substr(0, 8)), std::string::npos);
        std::string hex;
        for (auto b : part) {
            hex += fmt::format("{:02x}", b);
        }
        // Eight hex digits stand for the first four bytes, the same length as the raw comparison
        // below.
        EXPECT_EQ(text.find(hex.substr(0, 8)), std::string::npos);
        EXPECT_EQ(text.find(std::string(reinterpret_cast<const char*>(part.data()), 4)),
                  std::string::npos);
    }
}

TEST(SyncTasksTest, RemovalsAndRemoteTasksNameTheNodeKind) {
    // The kind of node comes from the journal record, because a removed item can no longer be
    // looked at on disk.
    const auto removal = RemoveLocalTask::create(lockerId(), directoryRecord("d", 3));
    EXPECT_EQ(toString(LocalTaskVariant(removal)),
              "RemoveLocal(path: 'd', file type: 'directory', node id: "
              "'00000000-0000-4000-8000-000000000003')");
    // An update takes its path, kind and id from the tree node, whereas the removal further down
    // takes them from a record; both must give the same form of text.
    const auto node =
        TreeMetadataNode::createFile(cxfs::RelativePath("a/f"), nodeId(4), FileSize(1), 1, sha1(4),
                                     RemoteUrl(cloudId(4)), fileKey(0x41), false);
    const auto update = UpdateRemoteTask::create(lockerId(), node);
    EXPECT_EQ(toString(RemoteTaskVariant(update)),
              "UpdateRemote(path: 'a/f', file type: 'file', node id: "
              "'00000000-0000-4000-8000-000000000004')");
    EXPECT_EQ(toString(RemoteTaskVariant(RemoveRemoteTask::create(lockerId(), fileRecord("g", 5)))),
              "RemoveRemote(path: 'g', file type: 'file', node id: "
              "'00000000-0000-4000-8000-000000000005')");
}

TEST(SyncTasksTest, RemovedChildrenAppendInCallOrder) {
    const auto removal = RemoveLocalTask::create(lockerId(), directoryRecord("d", 3));
    EXPECT_TRUE(removal->removedChildren().empty());
    removal->addRemovedChildren({fileRecord("d/a", 4)});
    // Adds to the earlier call instead of replacing it, unlike the upload info: one child and then
    // two give three, with d/c at index 2.
    removal->addRemovedChildren({fileRecord("d/b", 5), fileRecord("d/c", 6)});
    const auto children = removal->removedChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].path, cxfs::RelativePath("d/a"));
    EXPECT_EQ(children[2].path, cxfs::RelativePath("d/c"));
}

}  // namespace
}  // namespace cxsync::test
