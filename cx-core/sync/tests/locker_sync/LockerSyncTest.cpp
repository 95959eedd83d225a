// The locker sync entry points end to end: the emulator's services, a real journal and icon cache,
// and a locker folder on ext4 and on a mounted locker.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "context/LockerData.h"
#include "cxcrypto/Hash.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FilesystemException.h"
#include "cxutils/ProgressListener.h"
#include "icons_db/IconDB.h"
#include "locker_sync/LockerSync.h"
#include "scheduler/SchedulerFixture.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "support/SyncUser.h"
#include "support/TempDir.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"
#include "sync/journal/internal/ProcessShmVfs.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "vaults/VaultsApi.h"

namespace cxcore::sync::test {
namespace {

using Strings = std::vector<std::string>;
using synctest::kUploads;

// A PUT here is how the tests recognise that a tree was sent.
const std::string kItems = "/v2/users/identities/items";
const std::string kObjects = "/v1/uploaded-objects";

// Hashes the plain content. Journal rows and tree nodes are compared with it, so their checksums
// describe the file as the user sees it, not its encrypted form.
cxsync::Sha1 sha1(const std::string& content) {
    return cxcrypto::sha1::calculateSha1(std::as_bytes(std::span(content.data(), content.size())));
}

// A plain picture the thumbnailer can render: PPM header and one shade.
std::string picture(unsigned char shade) {
    // 64 by 48 pixels with three bytes each make 9216 bytes after the header. All of them are
    // equal, so the picture is one even grey, and another shade gives another file content.
    return "P6\n64 48\n255\n" + std::string(64 * 48 * 3, static_cast<char>(shade));
}

// Turns an enumerator into the number that results carry: an enumerator of 6000 would give 706000.
int code(CxCoreException::ErrorCodes type) {
    return 700000 + static_cast<int>(type);
}

// Collects the paths reported as complete. The lock lets callbacks arrive on several threads,
// while the tests read the set without it, so read it only after the sync has returned. A path
// reported twice appears once.
class CountingListener : public ProgressListener {
public:
    void onComplete(ProgressReport report) override {
        std::lock_guard lock(m_mutex);
        completed.insert(report.path);
    }
    void onProgress(std::int32_t) override {}
    void onReport(ProgressReport) override {}

    std::set<std::string> completed;

private:
    std::mutex m_mutex;
};

// Each test gets its own folder, user and locker. The locker is created through m_user, so m_user
// must be declared before it. The context comes last and is therefore released before the folder
// whose journal it uses.
class LockerSyncTest : public testing::TestWithParam<Volume> {
protected:
    // A fresh context for each call, as the facade builds one.
    std::shared_ptr<LockerData> context(ShareRole role = ShareRole::owner) {
        // Also remembers the context, because record() and many checks read the journal and icon
        // cache through the latest one. Call this or sync() before using them.
        m_context = std::make_shared<RoleContext>(role, m_locker, m_folder.root(), m_user);
        return m_context;
    }
    SyncResult sync(ShareRole role = ShareRole::owner,
                    std::shared_ptr<ProgressListener> listener = nullptr) {
        return lockerSync(m_user.cloud, context(role), std::move(listener));
    }

    // This user's requests from the index on, "METHOD path" with identifiers as "*".
    Strings requestsFrom(std::size_t first) const {
        static const std::regex id("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
        const auto all = m_user.requests("/");
        Strings out;
        for (std::size_t i = first; i < all.size(); ++i) {
            out.push_back(all[i].value("method", std::string()) + " " +
                          std::regex_replace(all[i].value("path", std::string()), id, "*"));
        }
        return out;
    }
    std::size_t requestCount() const { return m_user.requests("/").size(); }
    std::size_t count(const std::string& prefix, const std::string& method) const {
        return m_user.requests(prefix, method).size();
    }

    // Asks the service instead of the local context, so a check on it shows what has really been
    // stored.
    vaults_v2::VaultsTree remoteTree() const {
        return *m_user.vaults->resolveVaultsV2Pair(m_user.account, m_locker).tree;
    }
    // No value means that the tree has no node at this path.
    std::optional<cxsync::TreeMetadataNode> remoteNode(const std::string& path) const {
        const auto tree = remoteTree();
        const auto found = tree.tree.find(cxfs::RelativePath(path));
        if (found == tree.tree.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    // Reads the journal of the latest context, which must exist by then.
    std::optional<cxsync::journal::FileRecord> record(const std::string& path) const {
        return m_context->getJournal()->get_file_record(cxfs::RelativePath(path));
    }
    bool exists(const std::string& path) const {
        return std::filesystem::exists((m_folder / path).native());
    }
    cxfs::FileInfo info(const std::string& path) const {
        return cxfs::FileInfo::fromPath(m_folder / path);
    }
    // Keeps the order of the result. Tests that do not care about the order sort the list
    // themselves.
    static Strings paths(const SyncResult& result) {
        Strings out;
        for (const auto& file : result.files) {
            out.push_back(file.path);
        }
        return out;
    }

    // A file of the locker, published by a first sync.
    void published(const std::string& path, const std::string& content) {
        m_folder.writeFile(path, content);
        const auto result = sync();
        ASSERT_TRUE(std::all_of(result.files.begin(), result.files.end(),
                                [](const FileInfo& file) { return !file.error; }));
        // A sync without file errors is not enough: later steps of a test rely on the node being
        // in the stored tree.
        ASSERT_TRUE(remoteNode(path));
    }

    cxsync::test::LockerFolder m_folder{GetParam()};
    synctest::SyncUser m_user;
    cxuuid::LockerID m_locker = m_user.createLocker(synctest::rootOnlyTree());
    std::shared_ptr<LockerData> m_context;
};

TEST_P(LockerSyncTest, AFirstSyncMakesTheJournalAndPublishesANewFile) {
    m_folder.writeFile("docs/a.txt", "hello");
    // Asking for the etag here makes the context fetch the tree before the requests are counted.
    // The sync below then reuses m_context, which is why its expected list starts with the quota
    // and has no GET of the items.
    const std::string startEtag = context()->treeEtag().get();
    const std::size_t before = requestCount();
    const auto listener = std::make_shared<CountingListener>();

    const auto result = lockerSync(m_user.cloud, m_context, listener);

    // Hidden folders.
    for (const auto* folder : {".cxsync", ".cxsync/journals", ".cxsync/icons"}) {
        EXPECT_TRUE(std::filesystem::is_directory((m_folder / folder).native())) << folder;
    }
    // The upload of the file, then the tree; no icons for a text file, nothing deleted.
    EXPECT_EQ(requestsFrom(before), (Strings{"GET /v1/quotas/self", "POST /v1/urls/uploads",
                                             "PUT /storage/uploads/*/parts/1",
                                             "POST /v1/uploaded-objects", "PUT " + kItems}));
    // The result.
    EXPECT_EQ(paths(result), (Strings{"docs", "docs/a.txt"}));
    // The folder and the file are both reported as local additions, while the listener further
    // down hears of the file alone.
    for (const auto& file : result.files) {
        EXPECT_EQ(file.action, ActionType::AddLocalTask);
        EXPECT_FALSE(file.error);
    }
    EXPECT_TRUE(result.syncCompleted);
    EXPECT_FALSE(result.iconsUpdated);
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(result.treeEtag.empty());
    EXPECT_NE(result.treeEtag, startEtag);
    EXPECT_EQ(listener->completed, std::set<std::string>{"docs/a.txt"});

    // The journal row.
    const auto file = info("docs/a.txt");
    const auto row = record("docs/a.txt");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->file_size.get(), 5u);
    // The row holds the inode of the file on disk, which ties the record to this very file and not
    // just to its path.
    EXPECT_EQ(row->inode.get(), file.localId.get());
    EXPECT_EQ(row->mod_time, file.modTime);
    EXPECT_EQ(row->file_type, cxsync::NodeType::file);
    EXPECT_EQ(row->checksum, sha1("hello"));
    ASSERT_TRUE(row->url);
    // std::get throws if the reference holds another kind of address, so this line also checks
    // that the content went to the object store.
    const auto object = std::get<cxuuid::CloudFileID>(*row->url);
    EXPECT_TRUE(m_user.objectExists(object));
    ASSERT_TRUE(record("docs"));
    EXPECT_EQ(record("docs")->file_type, cxsync::NodeType::directory);

    // The attribute of the new file names the locker and the node.
    EXPECT_GT(
        ::getxattr((m_folder / "docs/a.txt").native().c_str(), "user.vexo.attribute", nullptr, 0),
        0);
    ASSERT_TRUE(file.vexoId);
    EXPECT_EQ(file.vexoId->lockerId, m_locker);
    // The same node id must appear in the file's attribute, in the journal row and, below, in the
    // tree.
    EXPECT_EQ(file.vexoId->nodeId, row->node_id);
    EXPECT_FALSE(file.isOffloaded());

    // The tree item.
    const auto node = remoteNode("docs/a.txt");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->id, row->node_id);
    EXPECT_EQ(node->type, cxsync::NodeType::file);
    EXPECT_EQ(node->size.get(), 5u);
    EXPECT_EQ(node->checksum, sha1("hello"));
    EXPECT_EQ(node->url, row->url);
    EXPECT_FALSE(node->isDeleted);
    ASSERT_TRUE(remoteNode("docs"));
    EXPECT_EQ(remoteNode("docs")->type, cxsync::NodeType::directory);

    // The journal's schema and what the sync left in it. Opened as the journal opens itself:
    // SQLite's own VFS would map the write-ahead log's index from this process's own mount, and
    // unmapping it waits for writeback that only this process can serve.
    SQLite::Database db(m_context->getJournal()->path().utf8(), SQLite::OPEN_READONLY, 0,
                        cxsync::journal::internal::processShmVfs());
    for (const auto* table :
         {"metadata", "blacklist", "conflicts", "treemetadatanodes", "version", "uploadedcache"}) {
        EXPECT_TRUE(db.tableExists(table)) << table;
    }
    // Upload records are kept only until the tree is stored. When the tree upload fails they stay,
    // as a later test shows.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM uploadedcache").getInt(), 0);
    // One row for "docs" and one for "docs/a.txt"; the root has none.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM metadata").getInt(), 2);
}

TEST_P(LockerSyncTest, ASyncWithoutChangesSendsNothing) {
    published("a.txt", "hello");
    const std::string etag = context()->treeEtag().get();
    // Counted after the publishing sync and the etag fetch, so that only the requests of the next
    // sync are looked at.
    const std::size_t before = requestCount();

    const auto result = sync();

    // Fetching the tree and its items is all.
    for (const auto& request : requestsFrom(before)) {
        // rfind with position 0 can match only at the start, so this tests for the prefix.
        EXPECT_EQ(request.rfind("GET ", 0), 0u) << request;
    }
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(result.syncCompleted);
    EXPECT_FALSE(result.iconsUpdated);
    EXPECT_EQ(result.treeEtag, etag);
    EXPECT_FALSE(result.error);
}

TEST_P(LockerSyncTest, ATouchedButUnchangedFileIsNotUploadedAgain) {
    published("a.txt", "hello");
    const auto object = record("a.txt")->url;
    // Sets access and modification time to a fixed past moment and leaves the content alone. The
    // time then differs from the journal's, and only the content can show that nothing changed.
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_folder / "a.txt").native().c_str(), times, 0), 0);
    const std::size_t uploads = count(kUploads, "POST");

    const auto result = sync();

    EXPECT_EQ(count(kUploads, "POST"), uploads);
    for (const auto& file : result.files) {
        // The message is evaluated only when the check fails, so an empty error is not
        // dereferenced.
        EXPECT_FALSE(file.error) << file.path << ": " << file.error->message;
    }
    // Journal and tree must both still point to the object of the first upload.
    EXPECT_EQ(record("a.txt")->url, object);
    EXPECT_EQ(remoteNode("a.txt")->url, object);
    // Nor on the sync after.
    sync();
    EXPECT_EQ(count(kUploads, "POST"), uploads);
}

TEST_P(LockerSyncTest, AFailedPartIsSentAgain) {
    m_folder.writeFile("a.txt", "hello");
    // The fault hits the first matching request only, so the second try for the same part gets
    // through.
    m_user.fault({{"method", "PUT"},
                  {"path_regex", "/storage/uploads/.*/parts/1"},
                  {"attempts", {1}},
                  {"status", 500}});

    const auto result = sync();

    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_FALSE(result.files[0].error) << result.files[0].error->message;
    // Two PUTs beside a single POST: the part is repeated within the upload already begun, not as
    // a new upload.
    EXPECT_EQ(count("/storage/uploads/", "PUT"), 2u);
    EXPECT_EQ(count(kUploads, "POST"), 1u);
    ASSERT_TRUE(remoteNode("a.txt"));
    EXPECT_TRUE(m_user.objectExists(std::get<cxuuid::CloudFileID>(*remoteNode("a.txt")->url)));
}

TEST_P(LockerSyncTest, AnExhaustedQuotaFailsTheFileAndPublishesItOnceThereIsRoom) {
    m_folder.writeFile("a.txt", "hello");
    // The first quota answer claims that nothing is available; later answers are left as they are.
    m_user.fault({{"method", "GET"},
                  {"path", "/v1/quotas/self"},
                  {"attempts", {1}},
                  {"overrides", {{"available", 0}}}});

    const auto refused = sync();

    ASSERT_EQ(refused.files.size(), 1u);
    ASSERT_TRUE(refused.files[0].error);
    EXPECT_EQ(refused.files[0].path, "a.txt");
    EXPECT_EQ(refused.files[0].action, ActionType::AddLocalTask);
    EXPECT_NE(refused.files[0].error->code, 0);
    // The refusal comes before any upload starts, and with no accepted change there is no tree to
    // send either.
    EXPECT_EQ(count(kUploads, "POST"), 0u);
    EXPECT_EQ(count(kItems, "PUT"), 0u);
    // Without a journal record the file still counts as new, so the next sync can add it without
    // any help from the user.
    EXPECT_FALSE(record("a.txt"));
    EXPECT_TRUE(exists("a.txt"));

    const auto later = sync();
    ASSERT_EQ(later.files.size(), 1u);
    EXPECT_FALSE(later.files[0].error);
    EXPECT_TRUE(remoteNode("a.txt"));
    EXPECT_TRUE(record("a.txt"));
}

TEST_P(LockerSyncTest, OneLocalAddUploadsTheIconsAndTheTree) {
    // A text file gets no icon, so the single icon counted at the end must belong to the picture.
    published("old.txt", "first");
    const std::size_t before = requestCount();
    m_folder.writeFile("photo.ppm", picture(90));

    const auto result = sync();

    ASSERT_EQ(paths(result), Strings{"photo.ppm"});
    EXPECT_EQ(result.files[0].action, ActionType::AddLocalTask);
    EXPECT_TRUE(result.iconsUpdated);
    // The file, then the icons object, then the tree.
    const Strings upload{"GET /v1/quotas/self", "POST /v1/urls/uploads",
                         "PUT /storage/uploads/*/parts/1", "POST /v1/uploaded-objects"};
    // sync() builds a new context here, and its fetch of the tree comes first. The upload steps
    // then appear twice in the same form, for the file and for the icons object. The tree must
    // come last because it refers to both.
    Strings expected{"GET " + kItems};
    expected.insert(expected.end(), upload.begin(), upload.end());
    expected.insert(expected.end(), upload.begin(), upload.end());
    expected.push_back("PUT " + kItems);
    EXPECT_EQ(requestsFrom(before), expected);
    const auto icons = remoteTree().icons;
    ASSERT_TRUE(icons);
    // The cache records which icons object it matches. An equal reference tells that cache and
    // tree agree.
    EXPECT_EQ(context()->getIconDB()->getReference(), icons);
    EXPECT_EQ(m_context->getIconDB()->getAll().size(), 1u);
    EXPECT_EQ(result.treeEtag, m_context->treeEtag().get());
}

TEST_P(LockerSyncTest, ANewFolderAloneMakesNoIconsDue) {
    published("photo.ppm", picture(60));
    // The tree must already have icons; otherwise the unchanged upload count below would prove
    // little.
    ASSERT_TRUE(remoteTree().icons);
    const std::size_t uploads = count(kUploads, "POST");
    m_folder.makeDirectory("album");

    const auto result = sync();

    EXPECT_EQ(paths(result), Strings{"album"});
    EXPECT_FALSE(result.iconsUpdated);
    EXPECT_EQ(count(kUploads, "POST"), uploads);
    EXPECT_TRUE(remoteNode("album"));
}

TEST_P(LockerSyncTest, AThrowingIconStepStillSendsTheTree) {
    // The icons' temporary folder cannot be made.
    cxsync::common::createHiddenSyncDirectory(m_folder.root());
    // A plain file takes the name of the folder that the icon step wants to create. The hidden
    // folder has to exist before the file can be put there.
    m_folder.writeFile(".cxsync/tmp", "in the way");
    m_folder.writeFile("photo.ppm", picture(30));
    cxtest::LogCapture log({"sync"});

    const auto result = sync();

    ASSERT_EQ(paths(result), Strings{"photo.ppm"});
    EXPECT_FALSE(result.files[0].error);
    EXPECT_FALSE(result.iconsUpdated);
    // The tree is sent exactly once even though the icons failed, so the picture itself is
    // published.
    EXPECT_EQ(count(kItems, "PUT"), 1u);
    EXPECT_TRUE(remoteNode("photo.ppm"));
    const std::string text = log.text();
    const std::string warning = "happened when encrypting or uploading icons!";
    // The second search starts one character after the first hit, so the test fails if the warning
    // is logged twice.
    const auto first = text.find(warning);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
}

// Names inside a locker are secret: the log names entries by their ids above debug level.
TEST_P(LockerSyncTest, ASyncLeavesNoNameOfTheLockerInTheLogAtInfoLevel) {
    // One unusual word serves as folder, file and link name, so a single search at the end finds a
    // leak of any of them.
    const std::string name = "Quokka-Zanzibar-7341";
    m_folder.writeFile(name + "/" + name + ".txt", "first");
    std::filesystem::create_symlink("elsewhere",
                                    (m_folder / (name + "/link-" + name)).native());  // ignored
    // The categories the core registers for the application.
    cxtest::LogCapture log({"cxfs", "cxnet", "cxexception", "sync", "journal", "delayedJournal",
                            "treeMetadata", "timer", "client", "utils", "lockerv3", "treemetadata",
                            "account", "vaultsapi", "lockerfactory", "cloudstorage", "migration"},
                           cxlog::Level::info);

    const auto first = sync();
    m_folder.writeFile(name + "/" + name + ".txt", "second");
    const auto second = sync();

    ASSERT_FALSE(first.error);
    ASSERT_FALSE(second.error);
    EXPECT_EQ(paths(second), Strings{name + "/" + name + ".txt"});
    const std::string text = log.text();
    // These two lines must be in the log. They show that the capture worked and that the sync
    // spoke of such entries, so the missing name below means something.
    EXPECT_NE(text.find("Ignoring 'local id "), std::string::npos) << text;
    EXPECT_NE(text.find("local changes detected in '" + m_locker.toString() + "'"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(name), std::string::npos) << text;
}

TEST_P(LockerSyncTest, ARemoteOnlyChangeIsWrittenWithoutUploads) {
    // Another device of the user publishes a file.
    cxsync::test::LockerFolder other(Volume::Ext4);
    // The second folder is on ext4 for both volumes. It uses the same account and locker with a
    // journal of its own, which makes it another device.
    other.writeFile("shared.txt", "from elsewhere");
    lockerSync(m_user.cloud,
               std::make_shared<LockerData>(m_locker, other.root(), m_user.account, m_user.vaults,
                                            m_user.cloud),
               nullptr);
    const auto node = remoteNode("shared.txt");
    ASSERT_TRUE(node);
    // Both devices send as the same user, so the counts are taken after the other device's sync
    // and cover this one alone.
    const std::size_t uploads = count(kUploads, "POST");
    const std::size_t writes = count(kItems, "PUT");

    const auto result = sync();

    ASSERT_EQ(paths(result), Strings{"shared.txt"});
    EXPECT_EQ(result.files[0].action, ActionType::UpdateRemoteTask);
    EXPECT_FALSE(result.files[0].error);
    EXPECT_FALSE(result.iconsUpdated);
    EXPECT_EQ(count(kUploads, "POST"), uploads);
    EXPECT_EQ(count(kItems, "PUT"), writes);
    // Offloaded until pinned, with the node's identity and size.
    const auto file = info("shared.txt");
    // The placeholder reports the full size of the content, 14 bytes for "from elsewhere",
    // although that content has not been fetched yet.
    EXPECT_TRUE(file.isOffloaded());
    EXPECT_EQ(file.size.get(), node->size.get());
    ASSERT_TRUE(file.vexoId);
    EXPECT_EQ(file.vexoId->nodeId, node->id);
    EXPECT_EQ(record("shared.txt")->node_id, node->id);

    // Pinned, the next sync brings the content.
    const auto loaded =
        lockerSyncWithLoad(m_user.cloud, context(), nullptr, {node->id.toString()}, {});
    // Pinned nodes are named by node id, and a node counts as successful when it is known here.
    EXPECT_EQ(loaded.onloadSuccessful, Strings{node->id.toString()});
    EXPECT_TRUE(loaded.onloadIgnored.empty());
    EXPECT_FALSE(loaded.syncResult.error);
    EXPECT_EQ(cxtest::readFile((m_folder / "shared.txt").native()), "from elsewhere");
    EXPECT_FALSE(info("shared.txt").isOffloaded());
    EXPECT_EQ(count(kUploads, "POST"), uploads);
}

// The tree step failing must not leave journal records of changes the service never stored.
TEST_P(LockerSyncTest, AFailedTreeUploadKeepsTheLocalChangesForTheNextSync) {
    published("edit.txt", "before");
    m_folder.writeFile("edit.txt", "after, longer");
    m_folder.writeFile("new.txt", "brand new");
    // The first PUT of the tree is answered with a conflict. The file uploads before it have
    // already succeeded.
    m_user.fault({{"method", "PUT"}, {"path_prefix", kItems}, {"attempts", {1}}, {"status", 409}});

    EXPECT_THROW(sync(), cxexception::CxException);
    // Nothing of the local phase is in the journal; the uploads are kept for reuse.
    EXPECT_FALSE(record("new.txt"));
    // The journal still describes the last published state, so the edit is seen as a local change
    // again.
    EXPECT_EQ(record("edit.txt")->checksum, sha1("before"));
    // One upload record for the edited file and one for the new file.
    EXPECT_EQ(m_context->getJournal()->getAllUploadedRecords(std::nullopt).size(), 2u);
    const std::size_t uploads = count(kUploads, "POST");

    const auto result = sync();

    // The order of the files does not matter here, so the list is sorted before the comparison.
    auto synced = paths(result);
    std::sort(synced.begin(), synced.end());
    EXPECT_EQ(synced, (Strings{"edit.txt", "new.txt"}));
    // No further upload is started: the objects from the failed round go into the tree. Once it is
    // stored, the kept upload records are gone, as the last check shows.
    EXPECT_EQ(count(kUploads, "POST"), uploads);
    EXPECT_EQ(cxtest::readFile((m_folder / "new.txt").native()), "brand new");
    EXPECT_EQ(cxtest::readFile((m_folder / "edit.txt").native()), "after, longer");
    EXPECT_EQ(remoteNode("edit.txt")->checksum, sha1("after, longer"));
    EXPECT_EQ(remoteNode("new.txt")->checksum, sha1("brand new"));
    EXPECT_EQ(record("new.txt")->checksum, sha1("brand new"));
    EXPECT_TRUE(m_context->getJournal()->getAllUploadedRecords(std::nullopt).empty());
}

// A folder removed here while another device added a file to it: the removal cannot take the
// unknown file and reports failure, yet drops the folder's journal records, so the folder and the
// file come back from the tree on the next sync.
TEST_P(LockerSyncTest, AFolderRemovalThatReportsFailureLosesNoRemoteNode) {
    published("d/x.txt", "mine");
    cxsync::test::LockerFolder other(Volume::Ext4);
    // Each call builds a new context on the other folder, so it works with the tree as stored at
    // that moment.
    const auto otherSync = [&] {
        return lockerSync(m_user.cloud,
                          std::make_shared<LockerData>(m_locker, other.root(), m_user.account,
                                                       m_user.vaults, m_user.cloud),
                          nullptr);
    };
    // The other device must know the folder before it adds a file to it; the result is then just
    // the new file.
    otherSync();
    other.writeFile("d/new.txt", "theirs");
    ASSERT_EQ(paths(otherSync()), Strings{"d/new.txt"});
    std::filesystem::remove_all((m_folder / "d").native());

    const auto removal = sync();

    // The incomplete removal shows in this flag alone. The entry for "d" carries no error, so a
    // caller that looks only at file errors would miss it.
    EXPECT_FALSE(removal.syncCompleted);
    const auto removed = std::find_if(removal.files.begin(), removal.files.end(),
                                      [](const FileInfo& file) { return file.path == "d"; });
    ASSERT_NE(removed, removal.files.end());
    EXPECT_EQ(removed->action, ActionType::RemoveLocalTask);
    EXPECT_FALSE(removed->error);
    // The journal has forgotten the folder while the tree still has it with the other device's
    // file. The next sync therefore takes both as additions from remote, and "d/x.txt", which left
    // the tree, stays removed.
    EXPECT_FALSE(record("d"));
    EXPECT_FALSE(record("d/x.txt"));
    EXPECT_FALSE(remoteNode("d/x.txt"));
    EXPECT_TRUE(remoteNode("d"));
    EXPECT_TRUE(remoteNode("d/new.txt"));

    const auto back = sync();

    auto synced = paths(back);
    std::sort(synced.begin(), synced.end());
    EXPECT_EQ(synced, (Strings{"d", "d/new.txt"}));
    for (const auto& file : back.files) {
        // A local action here would mean that the sync took the missing folder for a deletion
        // again.
        EXPECT_EQ(file.action, ActionType::UpdateRemoteTask);
        EXPECT_FALSE(file.error) << file.path << ": " << file.error->message;
    }
    EXPECT_TRUE(back.syncCompleted);
    EXPECT_TRUE(exists("d/new.txt"));
    EXPECT_TRUE(record("d/new.txt"));
    EXPECT_FALSE(exists("d/x.txt"));
}

TEST_P(LockerSyncTest, AReadOnlyLockerSendsNoIconsTreeOrDeletions) {
    published("kept.txt", "shared content");
    published("photo.ppm", picture(120));
    // The member deletes a file; the cached icons differ from the tree's.
    std::filesystem::remove((m_folder / "kept.txt").native());
    // Emptying the cache makes it differ from the tree's icons. An owner's sync could answer by
    // uploading, a read-only one may only download.
    context()->getIconDB()->wipeOut();
    // Drops the context, and with it this fixture's hold on journal and cache, before the
    // read-only sync opens its own.
    m_context.reset();
    // One POST is allowed beside the GETs, because a download address is requested that way and
    // stores nothing.
    const auto onlyReads = [this](std::size_t from) {
        for (const auto& request : requestsFrom(from)) {
            EXPECT_TRUE(request.rfind("GET ", 0) == 0 || request == "POST /v1/urls/downloads")
                << request;
        }
    };
    std::size_t before = requestCount();

    const auto restored = sync(ShareRole::readonly);

    onlyReads(before);
    EXPECT_FALSE(restored.error);
    EXPECT_EQ(restored.treeEtag, m_context->treeEtag().get());
    // Only the cache follows the tree's icons.
    EXPECT_TRUE(restored.iconsUpdated);
    EXPECT_EQ(m_context->getIconDB()->getReference(), remoteTree().icons);
    // The one icon is that of the picture; the text file has none.
    EXPECT_EQ(m_context->getIconDB()->getAll().size(), 1u);
    // The deleted file is back as a placeholder.
    EXPECT_TRUE(exists("kept.txt"));
    // The member's deletion is undone instead of published, and the content is not fetched until
    // it is wanted.
    EXPECT_TRUE(info("kept.txt").isOffloaded());
    // The restore's journal write was kept although no tree was sent.
    EXPECT_EQ(record("kept.txt")->inode.get(), info("kept.txt").localId.get());

    // A picture of the member's own stays local and unpublished.
    m_folder.writeFile("mine.ppm", picture(200));
    // Counted again, so that the second check covers only the sync that meets the member's own
    // picture.
    before = requestCount();
    const auto refused = sync(ShareRole::readonly);
    onlyReads(before);
    // The refused addition is still listed, so the application can show it, but the file is
    // neither removed nor put into the tree.
    EXPECT_EQ(paths(refused), Strings{"mine.ppm"});
    EXPECT_FALSE(refused.iconsUpdated);
    EXPECT_TRUE(exists("mine.ppm"));
    EXPECT_FALSE(remoteNode("mine.ppm"));
}

TEST_P(LockerSyncTest, AReadOnlyIconCacheWaitsForAGoodDownload) {
    published("photo.ppm", picture(120));
    // With an empty cache the next sync has icons to fetch, and the fault makes that first
    // download request fail.
    context()->getIconDB()->wipeOut();
    m_user.fault(
        {{"method", "POST"}, {"path", "/v1/urls/downloads"}, {"attempts", {1}}, {"status", 500}});

    const auto failed = sync(ShareRole::readonly);

    EXPECT_FALSE(failed.iconsUpdated);
    // After a failed download the cache must not name the tree's icons as its own, or it would
    // claim pictures it does not hold.
    EXPECT_FALSE(m_context->getIconDB()->getReference());

    const auto later = sync(ShareRole::readonly);

    EXPECT_TRUE(later.iconsUpdated);
    EXPECT_EQ(m_context->getIconDB()->getReference(), remoteTree().icons);
    EXPECT_EQ(m_context->getIconDB()->getAll().size(), 1u);
}

TEST_P(LockerSyncTest, AForcedSyncOfAnOwnedLockerIsRefused) {
    m_folder.writeFile("a.txt", "hello");
    // A member with write access is refused just like the owner; only the read-only role may
    // force.
    for (const auto role : {ShareRole::owner, ShareRole::user}) {
        EXPECT_CX_THROW(lockerSyncForce(m_user.cloud, context(role), nullptr, {"a.txt"}),
                        CxCoreException, CxCoreException::SupportedInReadOnlyMode,
                        "Sync is supported only in locker read-only mode");
    }
    // The refusal comes before the revert, so the file named in the call is still there and
    // nothing was recorded or uploaded.
    EXPECT_TRUE(exists("a.txt"));
    EXPECT_FALSE(record("a.txt"));
    EXPECT_EQ(count(kUploads, "POST"), 0u);
}

TEST_P(LockerSyncTest, ForcedRevertHandlesInnerPathsFirstAndReportsWhatFailed) {
    // "a" and "a/b" are the member's own additions; "c" is nowhere.
    m_folder.writeFile("a/b", "mine");
    const auto journal = context()->getJournal();

    // The paths are given with the folder first, but the results come as "c", "a/b", "a". The
    // inner file has to be handled while its folder still exists.
    const auto result = forceRevertFiles(m_folder.root(), journal, {"a", "a/b", "c"});

    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[0].path, "c");
    EXPECT_EQ(result.files[1].path, "a/b");
    EXPECT_EQ(result.files[2].path, "a");
    ASSERT_TRUE(result.files[0].error);
    EXPECT_EQ(result.files[0].error->code, code(CxCoreException::FailedToRevertFileInReadOnly));
    EXPECT_FALSE(result.files[1].error);
    EXPECT_FALSE(result.files[2].error);
    // A path that fails is reported on its own entry. The result as a whole has no error, and the
    // remaining paths are still reverted.
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(exists("a"));
}

TEST_P(LockerSyncTest, ForcedRevertRefusesPathsOutsideTheLockerBeforeTouchingAnything) {
    m_folder.writeFile("mine.txt", "mine");
    const auto journal = context()->getJournal();
    // Covers a climb out of the locker, an absolute path, two spellings of the root itself and the
    // hidden folder. A valid path stands first in each list, so the file surviving below shows
    // that all paths are checked before the first revert.
    for (const std::string bad : {"../x", "/etc", "", ".", ".cxsync", ".cxsync/journals"}) {
        EXPECT_THROW(forceRevertFiles(m_folder.root(), journal, {"mine.txt", bad}),
                     cxfs::FilesystemException)
            << bad;
    }
    EXPECT_TRUE(exists("mine.txt"));
    EXPECT_TRUE(exists(".cxsync/journals"));
}

// The forced sync used to drop the reverts' outcome, so a failed revert looked like success.
TEST_P(LockerSyncTest, AForcedSyncRevertsThenSyncsAndCarriesAFailedRevert) {
    published("kept.txt", "shared");
    m_folder.writeFile("kept.txt", "the member's edit");
    cxtest::LogCapture log({"sync"});

    // One path can be reverted and the other does not exist. The sync still runs, and the failure
    // of the second path ends up in the error of the overall result.
    const auto result = lockerSyncForce(m_user.cloud, context(ShareRole::readonly), nullptr,
                                        {"kept.txt", "nowhere"});

    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, code(CxCoreException::FailedToRevertFileInReadOnly));
    EXPECT_NE(log.text().find("Failed to revert file 'name withheld' in read-only mode"),
              std::string::npos);
    // The edit was reverted and the sync that followed left the published file as it was.
    EXPECT_EQ(remoteNode("kept.txt")->checksum, sha1("shared"));
    EXPECT_TRUE(exists("kept.txt"));
    // The single PUT is the one from publishing; the forced sync sent no tree.
    EXPECT_EQ(count(kItems, "PUT"), 1u);

    // Nothing failing: a plain sync result.
    const auto clean = lockerSyncForce(m_user.cloud, context(ShareRole::readonly), nullptr, {});
    EXPECT_FALSE(clean.error);
}

TEST_P(LockerSyncTest, AnInvalidOffloadIdFailsBeforeTheOnloadListIsApplied) {
    published("a.txt", "hello");
    const auto id = record("a.txt")->node_id.toString();
    const auto before = info("a.txt");

    // The list of nodes to load is valid and the other is not. Both must be parsed before either
    // is applied, otherwise the file would be left pinned by a call that failed.
    EXPECT_THROW(lockerSyncWithLoad(m_user.cloud, context(), nullptr, {id}, {"not-an-id"}),
                 cxexception::CxException);

    EXPECT_EQ(info("a.txt").pinState, before.pinState);
    EXPECT_EQ(count(kItems, "PUT"), 1u);
}

TEST_P(LockerSyncTest, OneIdInBothListsIsPinnedThenUnpinnedThenSynced) {
    published("a.txt", "hello");
    const auto id = record("a.txt")->node_id.toString();

    // The id is given twice for loading and once for offloading. It is reported once in each list,
    // so duplicates are folded.
    const auto result = lockerSyncWithLoad(m_user.cloud, context(), nullptr, {id, id}, {id});

    EXPECT_EQ(result.onloadSuccessful, Strings{id});
    EXPECT_EQ(result.offloadSuccessful, Strings{id});
    EXPECT_FALSE(result.syncResult.error);
    const auto file = info("a.txt");
    // Unpinned wins because the offload list is applied second. The sync that follows then leaves
    // the file as a placeholder.
    EXPECT_EQ(file.pinState, cxfs::PinState::Unpinned);
    EXPECT_TRUE(file.isOffloaded());
}

TEST_P(LockerSyncTest, SettingThePinStateOfNoNodesDoesNothing) {
    // Taken before the context exists, so its own fetch falls into the checked range.
    const std::size_t before = requestCount();
    const auto result =
        setPinState(m_folder.root(), context()->getJournal(), {}, cxfs::PinState::Pinned);
    EXPECT_TRUE(result.successful.empty());
    EXPECT_TRUE(result.ignored.empty());
    EXPECT_FALSE(result.error);
    // Only the context's own fetch.
    for (const auto& request : requestsFrom(before)) {
        EXPECT_EQ(request.rfind("GET ", 0), 0u) << request;
    }
}

TEST_P(LockerSyncTest, SettingThePinStateReportsUnknownNodes) {
    published("a.txt", "hello");
    const auto id = record("a.txt")->node_id.toString();
    // Well formed but not in the journal, so it is ignored. A text that is no identifier at all,
    // such as "nope" below, makes the whole call throw.
    const auto unknown = cxuuid::toString(cxuuid::makeUuidV4());

    const auto result = setPinState(m_folder.root(), m_context->getJournal(), {unknown, id},
                                    cxfs::PinState::Pinned);

    EXPECT_EQ(result.successful, Strings{id});
    ASSERT_EQ(result.ignored.size(), 1u);
    EXPECT_EQ(info("a.txt").pinState, cxfs::PinState::Pinned);
    EXPECT_THROW(
        setPinState(m_folder.root(), m_context->getJournal(), {"nope"}, cxfs::PinState::Pinned),
        cxexception::CxException);
}

// Runs every test above twice, on plain ext4 and on a mounted locker, and volumeName labels the
// two runs.
INSTANTIATE_TEST_SUITE_P(Volumes, LockerSyncTest, testing::Values(Volume::Ext4, Volume::Mounted),
                         cxsync::test::volumeName);

// A locker folder on a file system outside the supported list (tmpfs).
TEST(LockerSyncFileSystemTest, AnUnsupportedFileSystemStopsTheSyncBeforeTheJournal) {
    std::error_code error;
    const std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm, error)) {
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    }
    std::string name = (shm / "locker-sync-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `name` holds the real path only after this
    // call and the guard below must be built from it later.
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    // Declared before the user and the context, so it is destroyed after them and the journal is
    // released before its folder is removed. The error code overload keeps the destructor from
    // throwing.
    const struct Removed {
        std::filesystem::path path;
        ~Removed() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } dir{name};
    synctest::SyncUser user;
    const auto locker = user.createLocker(synctest::rootOnlyTree());
    const cxfs::AbsolutePath root(dir.path);
    cxtest::writeFile(dir.path / "a.txt", "hello");
    const auto context =
        std::make_shared<LockerData>(locker, root, user.account, user.vaults, user.cloud);
    // Asking for the journal already creates its file, even on this file system. The size is noted
    // so that the last checks can tell whether the sync wrote to it.
    const auto journalFile = context->getJournal()->path();
    const auto size = std::filesystem::file_size(journalFile.native());

    try {
        lockerSync(user.cloud, context, nullptr);
        // Reached only if the sync does not throw; without it the test would pass in that case.
        ADD_FAILURE() << "synced on tmpfs";
    } catch (const CxCoreException& e) {
        EXPECT_EQ(e.errorCode(), 706000);
    }
    // The refusal must come before any work: no journal record, no growth of the journal file, no
    // upload and no tree.
    EXPECT_FALSE(context->getJournal()->get_file_record(cxfs::RelativePath("a.txt")));
    EXPECT_EQ(std::filesystem::file_size(journalFile.native()), size);
    EXPECT_TRUE(user.requests(kUploads).empty());
    EXPECT_TRUE(user.requests(kItems, "PUT").empty());
}

}  // namespace
}  // namespace cxcore::sync::test
