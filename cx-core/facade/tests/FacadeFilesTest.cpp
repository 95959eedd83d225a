// The facade's file, thumbnail and quota operations: local folders on the root disk, real icon
// caches, and the emulator's services where a session is needed.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cxcs/v1/Icons.h"
#include "cxlockers/LockerFactory.h"
#include "icons_db/IconDB.h"
#include "support/Emulator.h"
#include "support/FacadeUser.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "vaults/VaultsTree.h"

namespace {

namespace fs = std::filesystem;
using cxcore::CxCore;
using cxcore::ErrorInfo;
using cxcore::FileType;
using cxcore::LockerFileInfo;
using cxsync::test::LockerFolder;
using cxsync::test::LockerFolderTest;
using cxsync::test::Volume;
using facadetest::expectError;
using facadetest::FacadeUser;
using facadetest::kAccountError;
using facadetest::kIdentityError;
using lockerstest::kGet;

// The message expected for an id text that is not 36 characters long; "1234" gives one that ends
// in "string length: 4". The tests pair it with code 600000.
std::string parseError(std::size_t length) {
    return fmt::format(
        "Error 06-00000: Invalid length of uuid string. Required length: 36, string length: {}",
        length);
}

// A well-formed random id, so it parses but matches no node or locker that a test has set up.
std::string newId() {
    return cxuuid::toString(cxuuid::makeUuidV4());
}

// A facade that never signed in.
std::shared_ptr<CxCore> freshCore() {
    return std::make_shared<CxCore>(facadetest::emulatorSettings());
}

// --- getThumbnails ---

// A locker folder on the root disk and in a mounted locker.
class GetThumbnails : public LockerFolderTest {
protected:
    // The cache's place inside the locker folder. Tests look here for what the facade made, and
    // write here what it should find.
    fs::path icons() const { return m_folder.root().native() / ".cxsync" / "icons"; }
    cxfs::AbsolutePath database() const { return cxfs::AbsolutePath(icons() / "icons.db"); }
    std::string folder() const { return m_folder.root().utf8(); }

    std::shared_ptr<CxCore> m_core = freshCore();
};

INSTANTIATE_TEST_SUITE_P(Volumes, GetThumbnails, testing::Values(Volume::Ext4, Volume::Mounted),
                         cxsync::test::volumeName);

TEST_P(GetThumbnails, EmptyListMakesTheCacheWithoutASession) {
    // The capture has to exist before the call whose log lines it collects.
    cxtest::LogCapture log({"client"});
    const auto result = m_core->getThumbnails({}, folder());
    EXPECT_TRUE(result.thumbnails.empty());
    EXPECT_FALSE(result.error.has_value()) << result.error->message;
    EXPECT_TRUE(fs::is_directory(icons()));
    EXPECT_TRUE(fs::is_regular_file(database().native()));
    // This text is built by concatenation and not by fmt::format, so "{}" stands for itself: it is
    // how an empty id list is logged.
    EXPECT_NE(log.text().find("get thumbnails of '{}', from locker_path: '" + folder() + "'"),
              std::string::npos);
}

TEST_P(GetThumbnails, EntriesInTheGivenOrderAndAMalformedIdKeepsItsText) {
    // The empty request makes the icons folder and the database, as the test above shows, so that
    // the next step can write an entry into them directly.
    ASSERT_FALSE(m_core->getThumbnails({}, folder()).error.has_value());
    const cxuuid::NodeID cached(cxuuid::makeUuidV4());
    const std::vector<std::uint8_t> icon{0x89, 0x50, 0x4e, 0x47};
    // Stored under the node's raw id bytes, while the facade is asked with the id's text; a hit
    // therefore also shows that the text is parsed to the same key.
    cxcore::IconDB::create(database())->set(cxcs::v1::IconPreview{cached.bytes(), icon, {}});
    const auto uncached = newId();
    const std::string malformed = "not-a-node";

    cxtest::LogCapture log({"client"});
    // The malformed id stands between two good ones, so the third entry shows that a bad id does
    // not end the loop over the rest.
    const auto result = m_core->getThumbnails({uncached, malformed, cached.toString()}, folder());

    EXPECT_FALSE(result.error.has_value()) << result.error->message;
    ASSERT_EQ(result.thumbnails.size(), 3u);
    const auto& first = result.thumbnails[0];
    EXPECT_EQ(first.id, uncached);
    // A cache miss is no failure: the entry has neither an icon nor an error.
    EXPECT_FALSE(first.icon.has_value());
    EXPECT_FALSE(first.error.has_value());
    const auto& second = result.thumbnails[1];
    EXPECT_EQ(second.id, malformed);
    EXPECT_FALSE(second.icon.has_value());
    // The parse failure belongs to this entry alone; the list's own error stays empty.
    // "not-a-node" has 10 characters, so the message ends in "string length: 10".
    expectError(second.error, 600000, parseError(malformed.size()));
    const auto& third = result.thumbnails[2];
    EXPECT_EQ(third.id, cached.toString());
    EXPECT_EQ(third.icon, icon);
    EXPECT_FALSE(third.error.has_value());
    // In the pattern "{{" and "}}" are literal braces, so the expected text is "{first, second,
    // third}" with the three ids in request order.
    EXPECT_NE(log.text().find(fmt::format("get thumbnails of '{{{}, {}, {}}}'", uncached, malformed,
                                          cached.toString())),
              std::string::npos);
}

// The cache cannot be reached: the list's own error, and no node is looked at.
struct CacheSetupCase {
    const char* label;
    // Runs on a new temporary folder in each case and may leave an obstacle there before it names
    // the locker folder.
    std::function<std::string(const fs::path&)> prepare;  // returns the locker folder text
    std::int32_t code;
};

// GoogleTest finds this by argument-dependent lookup and shows the label, not the raw bytes of the
// struct, when it prints a parameter.
void PrintTo(const CacheSetupCase& row, std::ostream* out) {
    *out << row.label;
}

class GetThumbnailsWithoutCache : public testing::TestWithParam<CacheSetupCase> {};

// The cases block the path to the cache one level at a time: the locker folder, ".cxsync", "icons"
// and then "icons.db". The last case fails earlier, because its folder text is not an absolute
// path.
INSTANTIATE_TEST_SUITE_P(
    Setups, GetThumbnailsWithoutCache,
    testing::Values(CacheSetupCase{"MissingLockerFolder",
                                   [](const fs::path& root) { return (root / "absent").string(); },
                                   800063},
                    CacheSetupCase{"HiddenFolderIsAFile",
                                   [](const fs::path& root) {
                                       cxtest::writeFile(root / ".cxsync", "in the way");
                                       return root.string();
                                   },
                                   800063},
                    CacheSetupCase{"IconsFolderIsAFile",
                                   [](const fs::path& root) {
                                       fs::create_directory(root / ".cxsync");
                                       cxtest::writeFile(root / ".cxsync" / "icons", "in the way");
                                       return root.string();
                                   },
                                   800063},
                    CacheSetupCase{"CacheFileIsAFolder",
                                   [](const fs::path& root) {
                                       // The parent folders are fine here and just the database
                                       // file cannot be opened. This failure carries code 0, so
                                       // the presence of the error record, not a nonzero code, is
                                       // what tells failure from success.
                                       fs::create_directories(root / ".cxsync" / "icons" /
                                                              "icons.db");
                                       return root.string();
                                   },
                                   0},
                    CacheSetupCase{"RelativeLockerFolder",
                                   [](const fs::path&) { return std::string("a/b"); }, 800000}),
    [](const auto& info) { return info.param.label; });

TEST_P(GetThumbnailsWithoutCache, ListErrorAndNoEntries) {
    const auto& row = GetParam();
    cxtest::TempDir root;
    const auto folder = row.prepare(root.path());
    // One id is well formed and one is not. With a working cache both would get an entry, so an
    // empty list shows that the cache is opened before the ids are handled.
    const auto result = freshCore()->getThumbnails({newId(), "bad"}, folder);
    EXPECT_TRUE(result.thumbnails.empty());
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->code, row.code) << result.error->message;
    // Nothing is made where no locker folder is.
    EXPECT_FALSE(fs::exists(root.path() / "absent"));
}

// --- listLocalFiles ---

// Visible files and folders at three levels, and what is never listed: dotfiles at two levels,
// the hidden sync folder, symbolic links and a named pipe.
void fillFolder(const fs::path& root) {
    // Five entries are visible: "a.txt", "dir", "dir/b.txt", "dir/sub" and "dir/sub/c.txt". The
    // depth cases and the record test count on exactly these, so a new visible entry changes their
    // expectations.
    fs::create_directories(root / "dir" / "sub");
    // Five bytes, which the record test expects as the file's size.
    cxtest::writeFile(root / "a.txt", "12345");
    cxtest::writeFile(root / "dir" / "b.txt", "b");
    cxtest::writeFile(root / "dir" / "sub" / "c.txt", "c");
    cxtest::writeFile(root / ".profile", "hidden");
    cxtest::writeFile(root / "dir" / ".dotfile", "hidden");
    fs::create_directories(root / ".cxsync" / "journals");
    cxtest::writeFile(root / ".cxsync" / "journals" / "j.db", "journal");
    fs::create_symlink(root / "a.txt", root / "link.txt");
    // A listing that followed this link would show the contents of "dir" a second time under
    // "dirlink".
    fs::create_directory_symlink(root / "dir", root / "dirlink");
    // Nothing writes to the pipe, so code that opened it for a blocking read would hang the test
    // instead of failing it.
    EXPECT_EQ(::mkfifo((root / "dir" / "pipe").c_str(), 0600), 0);
}

// Relative to the folder, in the listing's order.
std::vector<std::string> relativePaths(const cxcore::LockerFileInfoList& list,
                                       const fs::path& root) {
    std::vector<std::string> relative;
    for (const auto& file : list.files) {
        // lexically_relative compares the path texts without touching the disk, so links are not
        // resolved on the way.
        relative.push_back(fs::path(file.path).lexically_relative(root).string());
    }
    return relative;
}

class ListLocalFiles : public testing::Test {
protected:
    // Fills the folder before each test body; GetFileInfo inherits this, so its cases name entries
    // of the same tree.
    ListLocalFiles() { fillFolder(m_root.path()); }

    cxtest::TempDir m_root;
    std::shared_ptr<CxCore> m_core = freshCore();
};

struct DepthCase {
    const char* label;
    std::int32_t depth;
    std::vector<std::string> expected;  // sorted
};

void PrintTo(const DepthCase& row, std::ostream* out) {
    *out << row.label;
}

// The depth counts the levels below the folder's own entries: 0 stops at "dir", 1 adds its
// children, and "dir/sub/c.txt", two levels down, shows up here just for the negative values.
const DepthCase kDepths[] = {
    {"Unlimited", -1, {"a.txt", "dir", "dir/b.txt", "dir/sub", "dir/sub/c.txt"}},
    {"AnyNegativeIsUnlimited", -20, {"a.txt", "dir", "dir/b.txt", "dir/sub", "dir/sub/c.txt"}},
    {"OwnEntriesOnly", 0, {"a.txt", "dir"}},
    {"OneLevelDown", 1, {"a.txt", "dir", "dir/b.txt", "dir/sub"}},
};

// The same folder on the root disk and in a mounted locker.
class ListLocalFilesDepth : public testing::TestWithParam<std::tuple<Volume, DepthCase>> {
protected:
    // m_folder is already built for the parameter's volume at this point, since members are
    // initialised before the constructor body runs.
    ListLocalFilesDepth() { fillFolder(m_folder.root().native()); }

    LockerFolder m_folder{std::get<0>(GetParam())};
};

// Two volumes times four depth cases make eight tests, with names such as "OwnEntriesOnly_Ext4".
INSTANTIATE_TEST_SUITE_P(Depths, ListLocalFilesDepth,
                         testing::Combine(testing::Values(Volume::Ext4, Volume::Mounted),
                                          testing::ValuesIn(kDepths)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).label) +
                                    (std::get<0>(info.param) == Volume::Ext4 ? "_Ext4"
                                                                             : "_Mounted");
                         });

TEST_P(ListLocalFilesDepth, OnlyVisibleFilesAndFolders) {
    const auto& row = std::get<1>(GetParam());
    const auto& root = m_folder.root().native();
    const auto list = freshCore()->listLocalFiles(root.string(), row.depth);
    EXPECT_FALSE(list.error.has_value()) << list.error->message;
    auto listed = relativePaths(list, root);
    // A folder comes before what it holds.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // "a.txt" has an empty parent and is skipped; "dir/sub/c.txt" has the parent "dir/sub",
        // which must stand earlier in the listing.
        const auto parent = fs::path(listed[i]).parent_path().string();
        if (!parent.empty()) {
            const auto at = std::find(listed.begin(), listed.end(), parent);
            // A parent that is not listed at all fails here too: find then returns the end, whose
            // index is the list's size and so never less than i.
            EXPECT_LT(at - listed.begin(), static_cast<std::ptrdiff_t>(i)) << listed[i];
        }
    }
    // Sorting has to wait until the parent check is done, as that check needs the listing's own
    // order. Afterwards it makes the comparison independent of how siblings are ordered.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, row.expected);
}

class ListLocalFilesRecords : public LockerFolderTest {};

INSTANTIATE_TEST_SUITE_P(Volumes, ListLocalFilesRecords,
                         testing::Values(Volume::Ext4, Volume::Mounted), cxsync::test::volumeName);

TEST_P(ListLocalFilesRecords, CarryTheFileFacts) {
    const auto& root = m_folder.root().native();
    fillFolder(root);
    // Depth 0 leaves just "a.txt" and "dir", hence the two records.
    const auto list = freshCore()->listLocalFiles(root.string(), 0);
    ASSERT_EQ(list.files.size(), 2u);
    std::map<std::string, LockerFileInfo> byPath;
    for (const auto& file : list.files) {
        // Keyed by name, because the order of the two siblings is not fixed by these tests.
        byPath.emplace(fs::path(file.path).filename().string(), file);
    }
    struct stat status {};
    ASSERT_EQ(::stat((root / "a.txt").c_str(), &status), 0);
    const auto& file = byPath.at("a.txt");
    EXPECT_EQ(file.path, (root / "a.txt").string());
    EXPECT_EQ(file.type, FileType::file);
    EXPECT_EQ(file.size, 5);
    // The local id is the inode number, read here independently through stat.
    EXPECT_EQ(file.localId, static_cast<std::int64_t>(status.st_ino));
    // Compared in whole seconds, so the record may keep or drop the fraction that the file system
    // stores.
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::seconds>(file.modTime.time_since_epoch()).count(),
        status.st_mtim.tv_sec);
    EXPECT_FALSE(file.hidden);
    EXPECT_FALSE(file.offloaded);
    EXPECT_FALSE(file.vexoId.has_value());
    EXPECT_FALSE(file.error.has_value());
    EXPECT_EQ(byPath.at("dir").type, FileType::directory);
}

TEST_F(ListLocalFiles, MissingFolderIsAnEmptyListWithoutError) {
    // An absent folder counts as empty here, whereas getFileInfo reports 800013 for an absent
    // path.
    const auto list = m_core->listLocalFiles((m_root.path() / "absent").string(), -1);
    EXPECT_TRUE(list.files.empty());
    EXPECT_FALSE(list.error.has_value()) << list.error->message;
}

TEST_F(ListLocalFiles, RelativePathIsThePathError) {
    cxtest::LogCapture log({"client"});
    const auto list = m_core->listLocalFiles("dir/sub", -1);
    EXPECT_TRUE(list.files.empty());
    expectError(list.error, 800000, "Error 08-00000: Invalid absolute path 'dir/sub'");
    // The log line names the operation but has a fixed phrase in the place of the path.
    EXPECT_NE(log.text().find("list local files of 'name withheld'"), std::string::npos);
}

// --- getFileInfo ---

struct FileInfoCase {
    const char* label;
    std::string relative;  // below the fixture folder; absolute when it begins with "!"
    // Decides which half of the test runs: with a type the call must succeed, without one it must
    // fail with the code below.
    std::optional<FileType> type;
    std::int32_t code;  // when it fails
};

void PrintTo(const FileInfoCase& row, std::ostream* out) {
    *out << row.label;
}

// The base fixture supplies the filled folder and the second base adds the parameter, so the plain
// ListLocalFiles tests can stay without one.
class GetFileInfo : public ListLocalFiles, public testing::WithParamInterface<FileInfoCase> {};

INSTANTIATE_TEST_SUITE_P(
    Paths, GetFileInfo,
    testing::Values(FileInfoCase{"File", "a.txt", FileType::file, 0},
                    FileInfoCase{"Folder", "dir", FileType::directory, 0},
                    FileInfoCase{"LinkItself", "link.txt", FileType::symlink, 0},
                    FileInfoCase{"PipeNotOpened", "dir/pipe", FileType::unsupported, 0},
                    FileInfoCase{"Missing", "absent.txt", std::nullopt, 800013},
                    FileInfoCase{"NotAbsolute", "!a.txt", std::nullopt, 800000}),
    [](const auto& info) { return info.param.label; });

TEST_P(GetFileInfo, FactsOrTheFailureShape) {
    const auto& row = GetParam();
    // "!a.txt" loses its mark and goes to the facade as the relative "a.txt"; any other text is
    // appended to the fixture folder.
    const auto path = row.relative.starts_with("!") ? row.relative.substr(1)
                                                    : (m_root.path() / row.relative).string();
    const auto info = m_core->getFileInfo(path);
    if (row.type) {
        EXPECT_FALSE(info.error.has_value()) << info.error->message;
        EXPECT_EQ(info.path, path);
        // "link.txt" points to a regular file, yet its type must be symlink: the facts are those
        // of the entry itself, not of its target.
        EXPECT_EQ(info.type, *row.type);
        EXPECT_NE(info.localId, 0);
        return;
    }
    // Stops the test when there is no error, because the next line dereferences it.
    ASSERT_TRUE(info.error.has_value());
    EXPECT_EQ(info.error->code, row.code) << info.error->message;
    // A failed call returns a record of zero values, so even the path that was asked for is not
    // echoed. Callers have to look at the error first, as the type alone would read as a
    // directory.
    EXPECT_EQ(info.path, "");
    EXPECT_EQ(info.localId, 0);
    EXPECT_EQ(info.modTime, cxcore::TimePoint{});
    EXPECT_EQ(info.type, FileType::directory);  // the zero value
    EXPECT_EQ(info.size, 0);
    EXPECT_FALSE(info.hidden);
    EXPECT_FALSE(info.offloaded);
    EXPECT_EQ(info.pinState, cxcore::VexoPinState::unspecified);
    EXPECT_FALSE(info.vexoId.has_value());
}

// --- getUserQuotas ---

const std::string kQuotas = "GET /v1/quotas/self";

// Without a session the numbers are zeros and not absent, so only the error tells this answer from
// an account with no space.
TEST(GetUserQuotas, WithoutSessionZerosAndTheAccountError) {
    const auto quotas = freshCore()->getUserQuotas();
    EXPECT_EQ(quotas.freeBytes, 0);
    EXPECT_EQ(quotas.usedBytes, 0);
    EXPECT_EQ(quotas.totalBytes, 0);
    expectError(quotas.error, 701006, kAccountError);
}

TEST(GetUserQuotas, SessionWithoutIdentityAsksTheService) {
    FacadeUser owner;
    // Signs in but sets up no identity. Quotas need no more than that, unlike lockerListFiles,
    // which refuses such a session.
    ASSERT_FALSE(owner.signIn().has_value());
    // Gives this user a limit of 5000 on the emulator. Nothing is stored yet, so used is 0 and
    // free equals the total.
    cxtest::Emulator::instance().control("/_emulator/cloudstorage/quotas",
                                         {{"user_id", owner.user.userId}, {"limit", 5000}});
    // Taken after the sign-in, so that requests(before) holds just what the quota call itself
    // sent.
    const auto before = owner.user.requestCount();
    const auto quotas = owner.core->getUserQuotas();
    EXPECT_FALSE(quotas.error.has_value()) << quotas.error->message;
    EXPECT_EQ(owner.user.requests(before), std::vector<std::string>{kQuotas});
    EXPECT_EQ(quotas.freeBytes, 5000);
    EXPECT_EQ(quotas.usedBytes, 0);
    EXPECT_EQ(quotas.totalBytes, 5000);
}

TEST(GetUserQuotas, OverdrawnAccountKeepsItsNegativeFreeBytes) {
    FacadeUser owner;
    owner.signInWithIdentity();
    // Replaces one field of the service's reply. The -42 in "available" must reach freeBytes
    // unchanged, not be raised to zero.
    owner.user.fault(
        {{"method", "GET"}, {"path", "/v1/quotas/self"}, {"overrides", {{"available", -42}}}});
    const auto quotas = owner.core->getUserQuotas();
    EXPECT_FALSE(quotas.error.has_value()) << quotas.error->message;
    EXPECT_EQ(quotas.freeBytes, -42);
}

TEST(GetUserQuotas, ServiceFailureGivesZerosAndItsError) {
    FacadeUser owner;
    owner.signInWithIdentity();
    owner.user.fault({{"method", "GET"}, {"path", "/v1/quotas/self"}, {"status", 503}});
    const auto quotas = owner.core->getUserQuotas();
    ASSERT_TRUE(quotas.error.has_value());
    // The test leaves the exact code open and asks just for a nonzero one.
    EXPECT_NE(quotas.error->code, 0) << quotas.error->message;
    EXPECT_EQ(quotas.freeBytes, 0);
    EXPECT_EQ(quotas.usedBytes, 0);
    EXPECT_EQ(quotas.totalBytes, 0);
}

// --- lockerListFiles ---

cxsync::TreeMetadataNode directory(const std::string& path) {
    // Every call draws a new node id, so two nodes made for the same path are still different
    // nodes. An empty path makes the tree's root.
    return cxsync::TreeMetadataNode::createDirectory(
        cxfs::RelativePath(path), cxuuid::NodeID(cxuuid::makeUuidV4()), 7, false);
}

// The hash and the key keep their default values and the cloud file id is random: the tests list
// these nodes and never fetch their content.
cxsync::TreeMetadataNode file(const std::string& path, std::uint64_t size) {
    return cxsync::TreeMetadataNode::createFile(
        cxfs::RelativePath(path), cxuuid::NodeID(cxuuid::makeUuidV4()), cxsync::FileSize(size), 11,
        cxsync::Sha1(), cxsync::RemoteUrl(cxuuid::CloudFileID(cxuuid::makeUuidV4())),
        cxsync::FileKey{}, false);
}

// A signed-in user with one cloud locker whose tree the vaults service holds.
class LockerListFiles : public testing::Test {
protected:
    // The steps depend on each other: the sign-in supplies the account, the locker item must exist
    // before its vaults pair can be resolved, and the icons are uploaded before the tree that
    // refers to them is stored.
    LockerListFiles() {
        m_owner.signInWithIdentity();
        const auto& user = m_owner.user;
        const auto properties = user.cloudProperties("Listed");
        m_locker = properties.lockerId.toString();
        user.vaults->createFolderItem(user.account, properties.lockerId, properties);
        cxtest::Emulator::instance().control("/_emulator/cloudstorage/lockers",
                                             {{"locker_id", m_locker}, {"user_id", user.userId}});
        cxcore::vaults_v2::VaultsTree tree;
        // m_top is ready for use here, since its initialiser ran before this constructor body. The
        // entry with the empty path is the root, which the listings leave out.
        for (const auto& node : {directory(""), directory("docs"), file("docs/letter.txt", 5),
                                 directory("docs/old"), file("docs/old/draft.txt", 3), m_top}) {
            tree.tree.emplace(node.path, node);
        }
        // The remote icons object holds a thumbnail of one file.
        tree.icons = cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_folder.path()),
                                           {cxcs::v1::IconPreview{m_top.id.bytes(), kTopIcon, {}}},
                                           properties.lockerId, user.cloud);
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed upload is
        // recorded here and the setup goes on.
        EXPECT_TRUE(tree.icons.has_value());
        // Stored last, when the tree is complete with its nodes and its reference to the icons.
        cxcore::LockerFactory::addLockerRemoteTree(
            tree, user.account, user.vaults->resolveVaultsV2Pair(user.account, properties.lockerId),
            user.vaults);
    }

    cxcore::TreeMetadataNodeInfoList list(const std::string& relative, bool recursive) {
        return m_owner.core->lockerListFiles(m_locker, m_folder.path().string(), relative,
                                             recursive);
    }

    // Keeps the order of the reply, so the cases compare it along with the paths.
    static std::vector<std::string> paths(const cxcore::TreeMetadataNodeInfoList& list) {
        std::vector<std::string> result;
        for (const auto& node : list.files) {
            result.push_back(node.path);
        }
        return result;
    }

    static inline const std::vector<std::uint8_t> kTopIcon{0xff, 0xd8, 0xff};
    // Kept as a member because its id is random: the upload and the thumbnail test must both use
    // this one node.
    const cxsync::TreeMetadataNode m_top = file("top.txt", 9);
    FacadeUser m_owner;
    std::string m_locker;
    cxtest::TempDir m_folder;
};

struct ListingCase {
    const char* label;
    const char* relative;
    bool recursive;
    // Compared without sorting, so it has to be written in the order in which the facade lists the
    // nodes.
    std::vector<std::string> expected;
};

void PrintTo(const ListingCase& row, std::ostream* out) {
    *out << row.label;
}

class LockerListFilesFolders : public LockerListFiles,
                               public testing::WithParamInterface<ListingCase> {};

// Without recursion "docs" stops at "docs/old" and leaves out the draft inside it. "docs/old/.."
// reduces to "docs" and gives the same list. A folder that no node lies under is an empty list,
// not an error.
INSTANTIATE_TEST_SUITE_P(
    Folders, LockerListFilesFolders,
    testing::Values(
        ListingCase{"RootChildren", "", false, {"docs", "top.txt"}},
        ListingCase{"RootEverything",
                    "",
                    true,
                    {"docs", "docs/letter.txt", "docs/old", "docs/old/draft.txt", "top.txt"}},
        ListingCase{"FolderChildren", "docs", false, {"docs/letter.txt", "docs/old"}},
        ListingCase{"DotsStayInside", "docs/old/..", false, {"docs/letter.txt", "docs/old"}},
        ListingCase{"FolderWithoutNodes", "elsewhere", true, {}}),
    [](const auto& info) { return info.param.label; });

TEST_P(LockerListFilesFolders, NodesBelowTheFolder) {
    const auto& row = GetParam();
    cxtest::LogCapture log({"client"});
    const auto listed = list(row.relative, row.recursive);
    EXPECT_FALSE(listed.error.has_value()) << listed.error->message;
    EXPECT_EQ(paths(listed), row.expected);
    // fmt writes a bool as "true" or "false", so the expected line ends with one of these words in
    // quotes.
    EXPECT_NE(log.text().find(fmt::format("List files locker '{}', path 'name withheld', "
                                          "recursive: '{}'",
                                          m_locker, row.recursive)),
              std::string::npos);
}

TEST_F(LockerListFiles, NodeRecordsCarryTypeSizeAndThumbnail) {
    const auto listed = list("docs", false);
    // The order is the one that the FolderChildren case fixes: the letter first, then the folder
    // "old". The size is asserted before the entries are indexed.
    ASSERT_EQ(listed.files.size(), 2u);
    EXPECT_EQ(listed.files[0].type, FileType::file);
    EXPECT_EQ(listed.files[0].size, 5);
    // The uploaded icons hold nothing for the letter, and a node without a thumbnail is listed
    // without one.
    EXPECT_FALSE(listed.files[0].icon.has_value());
    EXPECT_FALSE(listed.files[0].isDeleted);
    EXPECT_EQ(listed.files[1].type, FileType::directory);
    EXPECT_EQ(listed.files[1].size, 0);
    // Parsing the id and writing it again must give the same text, so the record carries the
    // canonical form.
    EXPECT_EQ(cxuuid::NodeID::fromString(listed.files[1].id).toString(), listed.files[1].id);

    const auto root = list("", false);
    ASSERT_EQ(root.files.size(), 2u);
    // Index 1 is "top.txt", after "docs". Its id and icon are those the fixture made, which ties
    // the remote icons to the right node.
    EXPECT_EQ(root.files[1].id, m_top.id.toString());
    EXPECT_EQ(root.files[1].icon, kTopIcon);
}

TEST_F(LockerListFiles, ClimbingAboveTheRootFailsAfterTheTreeIsRead) {
    const auto before = m_owner.user.requestCount();
    // "docs" cancels the first "..", so one ".." is left over and would lead out of the locker;
    // that rest is what the message quotes.
    const auto listed = list("docs/../..", true);
    EXPECT_TRUE(listed.files.empty());
    expectError(listed.error, 800001,
                "Error 08-00001: Invalid relative path '..' (starts with '..')");
    // The tree was read to build the accessor; nothing was asked after it.
    EXPECT_EQ(m_owner.user.requests(before), std::vector<std::string>{kGet});
}

TEST_F(LockerListFiles, MalformedIdOrFolderFailsBeforeAnyRequest) {
    const auto before = m_owner.user.requestCount();
    // The folder is valid here and the id is valid in the second call, so each failure can come
    // from just one argument.
    const auto badId = m_owner.core->lockerListFiles("1234", m_folder.path().string(), "", false);
    EXPECT_TRUE(badId.files.empty());
    expectError(badId.error, 600000, parseError(4));
    const auto badFolder = m_owner.core->lockerListFiles(m_locker, "relative", "", false);
    EXPECT_TRUE(badFolder.files.empty());
    expectError(badFolder.error, 800000, "Error 08-00000: Invalid absolute path 'relative'");
    // The count has not moved over both calls, so the arguments are checked before anything is
    // sent.
    EXPECT_EQ(m_owner.user.requestCount(), before);
}

TEST(LockerListFilesSession, AccountThenIdentity) {
    FacadeUser owner;
    cxtest::TempDir folder;
    // The locker id is new each time and belongs to no locker, but neither call gets far enough
    // for that to matter.
    const auto call = [&] {
        return owner.core->lockerListFiles(newId(), folder.path().string(), "", true);
    };
    const auto withoutSession = call();
    EXPECT_TRUE(withoutSession.files.empty());
    expectError(withoutSession.error, 701006, kAccountError);
    ASSERT_FALSE(owner.signIn().has_value());
    const auto before = owner.user.requestCount();
    // Both refusals have the code 701006, and the message alone tells a missing account from a
    // missing identity.
    expectError(call().error, 701006, kIdentityError);
    EXPECT_EQ(owner.user.requestCount(), before) << "a request was sent";
}

TEST(LockerListFilesSession, UnknownLockerIsTheVaultsError) {
    FacadeUser owner;
    // With an identity the call passes the session checks, so the failure comes from looking up
    // the locker.
    owner.signInWithIdentity();
    cxtest::TempDir folder;
    const auto id = newId();
    const auto listed = owner.core->lockerListFiles(id, folder.path().string(), "", true);
    EXPECT_TRUE(listed.files.empty());
    // The core error 2002 arrives in the record as code 702002, and its message names the id that
    // was asked for.
    expectError(listed.error, 702002,
                facadetest::coreError(2002, "Locker with id: " + id + " not found"));
}

}  // namespace
