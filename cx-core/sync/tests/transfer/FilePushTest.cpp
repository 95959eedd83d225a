// The push of local file tasks through a real sync context, against the emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "context/LockerData.h"
#include "cxcrypto/AesGcm.h"
#include "cxcrypto/Hash.h"
#include "cxcs/Objects.h"
#include "cxcs/v1/Download.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileInfo.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "support/SyncUser.h"
#include "support/TempDir.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "sync/offload/OffloadHelper.h"
#include "transfer/FilePush.h"
#include "transfer/FileTransaction.h"

namespace cxcore::sync::test {
namespace {

using cxsync::journal::UploadedRecord;
using cxsync::test::Volume;
using synctest::kUploads;

// Hashes as many bytes as the string holds, so null bytes inside the content count too.
cxsync::Sha1 sha1Of(const std::string& content) {
    return cxcrypto::sha1::calculateSha1(std::as_bytes(std::span(content.data(), content.size())));
}

// Turns seconds since the epoch into the UTC text that seedObject takes: 0 becomes
// 1970-01-01T00:00:00Z. That is 20 characters and a terminator, which fit the buffer.
std::string isoText(std::int64_t seconds) {
    const std::time_t time = seconds;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Whole seconds, so that a time sent as text and the same time in a journal record are equal
// without rounding.
std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What a push must find to reuse the object of the node in `reused_from`.
constexpr const char* kShared = "content shared by two files";

// Sets up a locker whose tree has two file nodes naming the same object, and a folder node. A test
// calls open() first, since push() dereferences the context, then makes tasks with addTask() and
// pushes them. The parameter picks the volume that holds the pushed files.
class FilePushTest : public testing::TestWithParam<Volume> {
protected:
    FilePushTest() {
        // The object id is random and nothing is stored under it, so a push that reuses it cannot
        // have read the object's content.
        m_node = synctest::fileNode("old.txt", cxsync::RemoteUrl(m_nodeObject), 100, kShared);
        // Same object and same 27 bytes of length as the node above, but in capitals: the SHA-1 is
        // what tells the two apart.
        m_other = synctest::fileNode("other.txt", cxsync::RemoteUrl(m_nodeObject), 100,
                                     "CONTENT SHARED BY TWO FILES");
        auto tree = synctest::rootOnlyTree();
        tree.tree.emplace(m_node.path, m_node);
        tree.tree.emplace(m_other.path, m_other);
        const auto folderNode = cxsync::TreeMetadataNode::createDirectory(
            cxfs::RelativePath("folder"), cxuuid::NodeID(cxuuid::makeUuidV4()), 100, false);
        tree.tree.emplace(folderNode.path, folderNode);
        m_folderNode = folderNode;
        // The tree is uploaded here, so the nodes must be in it by now.
        m_locker = m_user.createLocker(tree);
        // The pushed files and the staging folder are on the volume under test; the context
        // keeps its SQLite files in a folder of its own on the root disk: SQLite maps its shared
        // memory, and a page fault on a mapping this very process serves through the mount can
        // deadlock the mount's threads (seen under ASan).
        cxsync::common::createHiddenSyncDirectory(m_folder.root());
    }

    // Opens the context; `uploads` are in the journal before, as an earlier sync left them.
    void open(const std::vector<UploadedRecord>& uploads = {}) {
        if (!uploads.empty()) {
            // No context has run yet, so the folder must be made here. The journal's path and name
            // must match those the context uses for this locker, or it would open another file and
            // miss the records. The journal object ends with this block, before the context opens
            // the same database.
            cxsync::common::createJournalsDirectory(contextFolder());
            cxsync::journal::Journal journal(contextFolder() /
                                                 cxsync::common::kCxSyncHiddenDirectory /
                                                 cxsync::common::kCxSyncJournalDirectory /
                                                 cxsync::journal::Journal::generateDbName(m_locker),
                                             m_locker);
            for (const auto& record : uploads) {
                journal.setUploadedRecord(record);
            }
        }
        m_context = std::make_shared<LockerData>(m_locker, contextFolder(), m_user.account,
                                                 m_user.vaults, m_user.cloud);
        // The journal gets the same id, size, checksum and url as the tree, so a hint that fails
        // does so for the reason its test names. The nodes have no local files here; the local ids
        // are filler.
        for (const auto& node : {m_node, m_other}) {
            m_context->getJournal()->set_file_record(cxsync::journal::FileRecord::createFile(
                node.path, node.id, node.size, cxsync::LocalFileId(1), node.modtime, *node.checksum,
                *node.url));
        }
        m_context->getJournal()->set_file_record(cxsync::journal::FileRecord(
            m_folderNode.path, m_folderNode.id, cxsync::FileSize(0), cxsync::LocalFileId(2), 100,
            cxsync::NodeType::directory, std::nullopt, std::nullopt));
    }

    cxfs::AbsolutePath contextFolder() const { return cxfs::AbsolutePath(m_databases.path()); }

    // Writes the file first and then reads its info back, so the task's file info and checksum
    // describe the same version. Without an upload info the task carries no hint of an object to
    // reuse.
    std::shared_ptr<cxsync::AddLocalTask> addTask(
        const std::string& relative, const std::string& content,
        std::optional<cxsync::UploadInfo> uploadInfo = std::nullopt) {
        m_folder.writeFile(relative, content);
        return cxsync::AddLocalTask::create(m_locker, m_folder.root(),
                                            cxfs::FileInfo::fromPath(m_folder / relative),
                                            sha1Of(content), std::move(uploadInfo));
    }
    // A hint of where the content came from: object and source node, but no file key. The push has
    // to find the key itself before the info is complete.
    cxsync::UploadInfo nodeReuse(const cxsync::TreeMetadataNode& node) const {
        return cxsync::UploadInfo(m_nodeObject, cxfs::VexoID(m_locker, node.id));
    }
    void push(const std::shared_ptr<cxsync::AddLocalTask>& task) {
        pushFile(m_folder.root(), task, *m_context, m_user.cloud);
    }
    // Counts this user's upload-address requests since the user was made. Reopening the context
    // does not reset it, so tests compare totals or differences.
    std::size_t uploads() const { return m_user.requests(kUploads).size(); }
    // The stored object opened with the task's key: the content it holds.
    std::string stored(const cxsync::UploadInfo& info) const {
        // The test's files are small; the bound only has to let them through.
        const auto bytes = cxcs::v1::downloadDirect(info.file_id, cxutil::Progress::create(),
                                                    m_user.cloud, std::uint64_t{64} << 20);
        cxcrypto::aesgcm::DataTagPair sealed;
        const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
        sealed.data.assign(data, data + bytes.size());
        // The tag is kept in the file key and not in the stored object. Decryption fails unless
        // key, iv and tag fit the bytes, so a returned text also shows that the task's key belongs
        // to its object.
        std::memcpy(sealed.tag.data(), info.file_key->tag.data(), sealed.tag.size());
        const auto plain = cxcrypto::aesgcm::decrypt256(
            cxcrypto::Aes256Key::fromBytes(std::as_bytes(std::span(info.file_key->key))),
            std::as_bytes(std::span(info.file_key->iv)), sealed);
        return {reinterpret_cast<const char*>(plain.data()), plain.size()};
    }
    // A folder that does not exist counts as empty, so callers need not know whether a push got as
    // far as making it.
    std::vector<std::string> staged() const {
        std::vector<std::string> names;
        const auto folder = (m_folder.root() / kEncPath).native();
        if (!std::filesystem::exists(folder)) {
            return names;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Members are destroyed in reverse order, so the context goes before the clients and folders
    // it works with.
    cxsync::test::LockerFolder m_folder{GetParam()};
    cxtest::TempDir m_databases;
    synctest::SyncUser m_user;
    cxuuid::CloudFileID m_nodeObject{cxuuid::makeUuidV4()};
    cxsync::TreeMetadataNode m_node;
    cxsync::TreeMetadataNode m_other;
    cxsync::TreeMetadataNode m_folderNode;
    cxuuid::LockerID m_locker;
    std::shared_ptr<LockerData> m_context;
};

// The hint agrees with the node in locker, object, checksum and size, so the push copies the
// node's key and sends nothing. The source stays in the info, and the progress must still reach
// 1.0 although no bytes moved.
TEST_P(FilePushTest, ReusesTheObjectOfTheNodeItWasCopiedFrom) {
    open();
    const auto task = addTask("copy.txt", kShared, nodeReuse(m_node));
    push(task);
    const auto info = task->uploadInfo();
    ASSERT_TRUE(info && info->complete());
    EXPECT_EQ(info->file_key, m_node.fileKey);
    EXPECT_EQ(info->file_id, m_nodeObject);
    EXPECT_EQ(info->reused_from, cxfs::VexoID(m_locker, m_node.id));
    EXPECT_EQ(uploads(), 0u);
    EXPECT_EQ(task->progress->proportionDone(), 1.0);
}

// Anything that does not prove the node's object holds this content: the file is uploaded
// afresh (there is no cached upload here).
TEST_P(FilePushTest, ANodeThatDoesNotMatchIsNotReused) {
    open();
    const std::vector<std::pair<std::string, std::function<cxsync::UploadInfo()>>> cases = {
        {"other checksum", [&] { return nodeReuse(m_other); }},
        {"a directory", [&] { return nodeReuse(m_folderNode); }},
        {"another object",
         [&] {
             // The node exists and its content matches, but its url names a different object than
             // the hint does.
             return cxsync::UploadInfo(cxuuid::CloudFileID(cxuuid::makeUuidV4()),
                                       cxfs::VexoID(m_locker, m_node.id));
         }},
        {"another locker",
         [&] {
             // The node id is known, but under a locker that is not the one being pushed to.
             return cxsync::UploadInfo(
                 m_nodeObject, cxfs::VexoID(cxuuid::LockerID(cxuuid::makeUuidV4()), m_node.id));
         }},
        {"unknown node",
         [&] {
             return cxsync::UploadInfo(
                 m_nodeObject, cxfs::VexoID(m_locker, cxuuid::NodeID(cxuuid::makeUuidV4())));
         }},
        {"no node named", [&] { return cxsync::UploadInfo(m_nodeObject); }},
    };
    int n = 0;
    for (const auto& [name, reuse] : cases) {
        const auto before = uploads();
        // The content is the same in each case, and a finished push leaves an upload record for
        // it. The next case must upload again all the same: a record written in this context is
        // not reused until a later context opens the journal, as
        // AFreshUploadHasItsOwnKeyAndIsRecordedForReuse shows.
        const auto task = addTask("f" + std::to_string(n++), kShared, reuse());
        push(task);
        const auto info = task->uploadInfo();
        ASSERT_TRUE(info && info->complete()) << name;
        EXPECT_EQ(uploads(), before + 1) << name;
        EXPECT_NE(info->file_id, m_nodeObject) << name;
        EXPECT_NE(info->file_key, m_node.fileKey) << name;
        // The rejected hint must not survive beside the new object, or the info would name a
        // source it does not share an object with.
        EXPECT_FALSE(info->reused_from) << name;
        EXPECT_EQ(stored(*info), kShared) << name;
    }
    // Another size: the node's content differs in length.
    const auto task = addTask("longer", std::string(kShared) + "!", nodeReuse(m_node));
    // This content has 28 bytes against the node's 27, and so another digest as well.
    push(task);
    EXPECT_NE(task->uploadInfo()->file_id, m_nodeObject);
}

// Three pushes walk down the order of sources. Node and cache use different keys and objects, so
// the result shows which one was taken.
TEST_P(FilePushTest, TheNodeComesBeforeTheCacheAndTheCacheBeforeAnUpload) {
    // One time serves both the seeded object and the journal record. The context checks the record
    // against the service's creation time, so the two must be the same second.
    const auto created = nowSeconds() - 60;
    const auto cachedObject = m_user.seedObject(m_locker, "sealed", isoText(created));
    cxsync::FileKey cachedKey;
    cachedKey.key.fill(7);
    // The size is that of the plain content, 27, although the seeded object holds the 6 bytes of
    // "sealed". A push takes a cached upload on the record's word and does not open the object.
    open({UploadedRecord{sha1Of(kShared), cachedObject, cachedKey,
                         static_cast<std::int64_t>(std::string(kShared).size()), created}});

    // Both the node and the cache could serve this content; the node must win.
    const auto fromNode = addTask("a", kShared, nodeReuse(m_node));
    push(fromNode);
    EXPECT_EQ(fromNode->uploadInfo()->file_key, m_node.fileKey);
    EXPECT_EQ(fromNode->uploadInfo()->file_id, m_nodeObject);

    // The other node fails on its checksum, so the push falls back to the record found by the
    // file's own SHA-1.
    const auto fromCache = addTask("b", kShared, nodeReuse(m_other));
    push(fromCache);
    const auto cached = fromCache->uploadInfo();
    ASSERT_TRUE(cached && cached->complete());
    EXPECT_EQ(cached->file_key, cachedKey);
    EXPECT_EQ(cached->file_id, cachedObject);
    EXPECT_FALSE(cached->reused_from);
    EXPECT_EQ(uploads(), 0u);

    // Neither a hint nor a record fits this content, which leaves an upload as the last resort.
    const auto fresh = addTask("c", "nothing like it anywhere");
    push(fresh);
    EXPECT_EQ(uploads(), 1u);
    EXPECT_EQ(stored(*fresh->uploadInfo()), "nothing like it anywhere");
}

TEST_P(FilePushTest, AFreshUploadHasItsOwnKeyAndIsRecordedForReuse) {
    open();
    const auto first = addTask("a", "new content");
    const auto second = addTask("b", "new content");
    push(first);
    push(second);
    const auto one = *first->uploadInfo();
    const auto two = *second->uploadInfo();
    EXPECT_EQ(stored(one), "new content");
    EXPECT_EQ(stored(two), "new content");
    // Equal content must not share key and iv: AES-GCM would turn it into identical stored bytes,
    // and reusing a pair for different content breaks the cipher's secrecy.
    EXPECT_NE(one.file_key->key, two.file_key->key);
    EXPECT_NE(one.file_key->iv, two.file_key->iv);
    EXPECT_NE(one.file_id, two.file_id);
    EXPECT_TRUE(staged().empty());

    const auto records = m_context->getJournal()->getAllUploadedRecords(std::nullopt);
    ASSERT_EQ(records.size(), 1u);  // one row per checksum: the later upload replaced the first
    EXPECT_EQ(records[0].cloudId, two.file_id);
    EXPECT_EQ(records[0].fileKey, *two.file_key);
    // The plain length of "new content" is 11 bytes.
    EXPECT_EQ(records[0].filesize, 11);
    // The creation time the service gives the object, which the next context checks it against.
    const auto objects = cxcs::getObjects(m_locker, m_user.cloud);
    const auto object = std::find_if(objects.begin(), objects.end(), [&](const auto& o) {
        return o.uploaded_object_id == two.file_id;
    });
    ASSERT_NE(object, objects.end());
    EXPECT_EQ(records[0].createdAt, std::chrono::duration_cast<std::chrono::seconds>(
                                        object->created_at.time_since_epoch())
                                        .count());
    // The old context must be gone before the new one opens the same database files. The reopened
    // context knows the second upload from the journal, so the third push takes its object and the
    // count stays at 2.
    m_context.reset();
    open();
    const auto third = addTask("c", "new content");
    push(third);
    EXPECT_EQ(third->uploadInfo()->file_id, two.file_id);
    EXPECT_EQ(uploads(), 2u);
}

// Up to 1 MiB a file is sealed in memory, above it through a staging copy that goes once sent;
// either way the object holds exactly the content.
TEST_P(FilePushTest, SmallAndLargeFilesAreStoredWhole) {
    open();
    // The sizes sit on the edges: an empty file, 1048576 bytes as the last size sealed in memory,
    // and 1048577 as the first that goes through staging.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1} << 20, (std::size_t{1} << 20) + 1}) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // The pattern repeats after 23 bytes, which divides no power of two, so a block of
            // such a size that is lost, doubled or swapped changes the text. Byte 4096, for
            // example, is 'c' (4096 % 23 is 2) while byte 0 is 'a'.
            content[i] = static_cast<char>('a' + i % 23);
        }
        const auto task = addTask("f" + std::to_string(size), content);
        push(task);
        EXPECT_EQ(stored(*task->uploadInfo()), content);
        EXPECT_TRUE(staged().empty());
    }
    // The three contents differ, so none can be served from an earlier upload, and the empty file
    // is uploaded like the others.
    EXPECT_EQ(uploads(), 3u);
}

// A placeholder has no content to upload, so without an upload info the push must fail and not
// store an empty object in the file's place.
TEST_P(FilePushTest, AnOffloadedFileWithoutAReusableObjectFails) {
    open();
    const auto node = synctest::fileNode("gone.txt", cxsync::RemoteUrl(m_nodeObject), 100, "abc");
    const auto placeholder = cxsync::createOffloadFile(m_folder.root(), m_folder / "gone.txt",
                                                       m_locker, node, cxfs::PinState::Unpinned);
    // The checksum comes from the node because the placeholder has no bytes to hash.
    const auto task = cxsync::AddLocalTask::create(m_locker, m_folder.root(), placeholder,
                                                   node.checksum, std::nullopt);
    EXPECT_CX_THROW(push(task), CxCoreException, CxCoreException::OffloadFileNeedsUploadInfo,
                    "Task '" + task->toString() + "' of offloaded file does not provide valid " +
                        "upload info ''");
    EXPECT_FALSE(task->uploadInfo());
    EXPECT_EQ(uploads(), 0u);
}

TEST_P(FilePushTest, AFileEditedAfterDiscoveryIsNotUploaded) {
    open();
    const auto task = addTask("a", "as discovered");
    // The task keeps the digest and file info from before this edit. The temporary stream closes
    // at the end of the statement, so the added bytes are in the file when the push begins.
    std::ofstream((m_folder / "a").native(), std::ios::app) << " and then edited";
    EXPECT_CX_THROW(push(task), CxCoreException, CxCoreException::FileContentChanged,
                    "File content changed after detection of task '" + task->toString() + "'");
    EXPECT_FALSE(task->uploadInfo());
    // The change must be noticed before an upload address is requested; a record under the old
    // digest would offer wrong content to later pushes.
    EXPECT_EQ(uploads(), 0u);
    EXPECT_TRUE(m_context->getJournal()->getAllUploadedRecords(std::nullopt).empty());
}

TEST_P(FilePushTest, ATaskOfAnotherLockerFailsBeforeAnything) {
    open();
    m_folder.writeFile("a", "abc");
    const cxuuid::LockerID other(cxuuid::makeUuidV4());
    const auto task = cxsync::AddLocalTask::create(other, m_folder.root(),
                                                   cxfs::FileInfo::fromPath(m_folder / "a"),
                                                   sha1Of("abc"), std::nullopt);
    EXPECT_CX_THROW(push(task), CxCoreException, CxCoreException::UnexpectedLockerId,
                    "LockerId mismatch '" + other.toString() + "' != '" + m_locker.toString() +
                        "' of task '" + task->toString() + "'");
    // An untouched progress and a missing staging folder show that the locker check comes before
    // the other work.
    EXPECT_FALSE(task->progress->isInitialized());
    EXPECT_FALSE(std::filesystem::exists((m_folder.root() / kEncPath).native()));
}

TEST_P(FilePushTest, ADirectoryOnlyFinishesItsProgress) {
    open();
    m_folder.makeDirectory("dir");
    // A directory has no content, hence no checksum and no upload info. The push must finish the
    // progress nonetheless.
    const auto task = cxsync::AddLocalTask::create(m_locker, m_folder.root(),
                                                   cxfs::FileInfo::fromPath(m_folder / "dir"),
                                                   std::nullopt, std::nullopt);
    push(task);
    EXPECT_TRUE(task->progress->isFinished());
    EXPECT_FALSE(task->uploadInfo());
    EXPECT_EQ(uploads(), 0u);
}

// The delayed journal holds the file's write lock for the whole local phase: the record of an
// upload waits in memory instead of blocking on it, and is written when the delay ends.
TEST_P(FilePushTest, TheRecordOfAnUploadDuringTheDelayIsWrittenWhenItEnds) {
    open();
    const auto transaction = FileTransaction::create(m_context, m_user.cloud);
    // The delay must begin before the push, or the record would go straight to the journal and the
    // empty check below would not hold.
    m_context->getDelayedJournal()->initDelay();
    const auto task = addTask("a", "pushed in the local phase");
    transaction->pushFile(m_folder.root(), task);
    ASSERT_TRUE(task->uploadInfo());
    EXPECT_TRUE(m_context->getJournal()->getAllUploadedRecords(std::nullopt).empty());
    // Writes the held-back changes, so the record appears with the object id the task already had.
    m_context->getDelayedJournal()->commitDelayedChanges();
    const auto records = m_context->getJournal()->getAllUploadedRecords(std::nullopt);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].cloudId, task->uploadInfo()->file_id);
}

// Runs the tests once on each of the two volumes.
INSTANTIATE_TEST_SUITE_P(Volumes, FilePushTest, testing::Values(Volume::Ext4, Volume::Mounted),
                         cxsync::test::volumeName);

}  // namespace
}  // namespace cxcore::sync::test
