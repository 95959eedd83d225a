// Folder listings of a locker's tree from the emulator's vaults service, with the thumbnails of
// the remote icons object in its cloud storage.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/TreeMetadataApi.h"
#include "cxcs/v1/Icons.h"
#include "cxlisting/ListFilesUtils.h"
#include "support/LogCapture.h"
#include "support/SyncUser.h"
#include "support/TempDir.h"
#include "vaults/VaultsTree.h"

namespace {

using cxcore::TreeMetadataNodeInfo;
using cxcore::TreeMetadataNodeInfoList;
using cxcore::sync::TreeMetadataApi;
using cxcore::utils::createListOfFiles;
using Icon = std::vector<std::uint8_t>;

// Each call makes a new random identifier, and the node's size follows from the content: "note" is
// listed with 4 bytes.
cxsync::TreeMetadataNode file(const std::string& path, std::string_view content,
                              bool isDeleted = false) {
    auto node = synctest::fileNode(path, cxuuid::CloudFileID(cxuuid::makeUuidV4()), 100, content);
    node.isDeleted = isDeleted;
    return node;
}

cxsync::TreeMetadataNode directory(const std::string& path, bool isDeleted = false) {
    return cxsync::TreeMetadataNode::createDirectory(
        cxfs::RelativePath(path), cxuuid::NodeID(cxuuid::makeUuidV4()), 100, isDeleted);
}

// Folders have no checksum, so a default digest stands in for it; the listing matches icons by
// identifier and does not look at the digest.
cxcs::v1::IconPreview iconOf(const cxsync::TreeMetadataNode& node, Icon icon) {
    return cxcs::v1::IconPreview{node.id.bytes(), std::move(icon),
                                 node.checksum.value_or(cxcrypto::Sha1Digest{})};
}

// A cloud locker of a signed-in user whose tree holds files and folders at several depths, a
// deleted file and a deleted folder, and a name that shares a prefix with a folder's.
class ListFilesTest : public ::testing::Test {
protected:
    // The nodes are members and so exist before this body runs. The tree is kept in m_published as
    // well, which lets writeIcons publish the same nodes again with nothing but the icons
    // reference changed.
    ListFilesTest() {
        auto tree = synctest::rootOnlyTree();
        for (const auto& node : {m_a, m_ab, m_deep, m_gone, m_note, m_prefixed, m_removed}) {
            tree.tree.emplace(node.path, node);
        }
        m_published = tree;
        m_locker = m_user.createLocker(tree, "Listing");
    }

    // Uploads these icon entries as the locker's remote icons object and names it in the tree.
    cxsync::IconsReference publishIcons(const std::vector<cxcs::v1::IconPreview>& icons) {
        const auto reference = cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_scratch.path()), icons,
                                                     m_locker, m_user.cloud);
        EXPECT_TRUE(reference);
        writeIcons(*reference);
        return *reference;
    }
    // Writes the whole tree again. A second call replaces the earlier reference, which the tests
    // of broken icons rely on.
    void writeIcons(const cxsync::IconsReference& reference) {
        m_published.icons = reference;
        m_user.writeTree(m_locker, m_published);
    }

    // Builds a new accessor for each listing, so none of its in-memory state carries over from one
    // listing to the next.
    TreeMetadataNodeInfoList list(const std::string& folder, bool recursive) const {
        const auto tree = std::make_shared<TreeMetadataApi>(
            m_locker, cxfs::AbsolutePath(m_device.path()), m_user.account, m_user.vaults);
        return createListOfFiles(tree, m_user.cloud, cxfs::RelativePath(folder), recursive);
    }

    // Keeps the order of the listing, so comparing the result also checks the path order.
    static std::vector<std::string> pathsOf(const TreeMetadataNodeInfoList& list) {
        std::vector<std::string> paths;
        for (const auto& info : list.files) {
            paths.push_back(info.path);
        }
        return paths;
    }

    // The reference points into the list, so the list has to outlive it. A missing path throws,
    // which googletest reports as a failure of the running test.
    static const TreeMetadataNodeInfo& entryAt(const TreeMetadataNodeInfoList& list,
                                               const std::string& path) {
        for (const auto& info : list.files) {
            if (info.path == path) {
                return info;
            }
        }
        throw std::out_of_range("not listed: " + path);
    }

    // Counts the requests for download URLs, the sign that a listing tried to fetch an icons
    // object.
    std::size_t downloads() const { return m_user.requests("/v1/urls/downloads").size(); }

    synctest::SyncUser m_user;
    // The folder the tree accessor works in; uploads use the scratch folder, so the two do not
    // mix.
    cxtest::TempDir m_device;
    cxtest::TempDir m_scratch;
    // Tests take the expected identifiers from these same nodes. googletest builds a new fixture
    // for every test, so the identifiers differ from test to test.
    const cxsync::TreeMetadataNode m_a = directory("a");
    const cxsync::TreeMetadataNode m_ab = directory("a/b");
    const cxsync::TreeMetadataNode m_deep = file("a/b/deep.txt", "deep content");
    // Deleted and without children, so listing it gives nothing while its parent still lists it
    // with the flag.
    const cxsync::TreeMetadataNode m_gone = directory("a/gone", true);
    const cxsync::TreeMetadataNode m_note = file("a/note.txt", "note");
    // Starts with "a" but is not below the folder "a": a comparison of plain text prefixes would
    // list it there by mistake.
    const cxsync::TreeMetadataNode m_prefixed = file("ab.txt", "prefixed");
    const cxsync::TreeMetadataNode m_removed = file("top.txt", "removed", true);
    cxcore::vaults_v2::VaultsTree m_published;
    cxuuid::LockerID m_locker;
};

struct ListingCase {
    // Becomes part of the test's name, so it has to be unique and free of spaces and punctuation.
    const char* name;
    const char* folder;
    bool recursive;
    std::vector<std::string> expected;  // in the tree's path order
};

// googletest picks this up for its messages and would otherwise dump the bytes of the struct.
void PrintTo(const ListingCase& row, std::ostream* out) {
    *out << row.name;
}

class ListFilesCases : public ListFilesTest, public ::testing::WithParamInterface<ListingCase> {};

// Compares paths and their order; identifiers, sizes and icons are checked in a test of their own.
TEST_P(ListFilesCases, ListsTheNodesBelowTheFolderInPathOrder) {
    const ListingCase& c = GetParam();
    const TreeMetadataNodeInfoList listed = list(c.folder, c.recursive);
    EXPECT_EQ(pathsOf(listed), c.expected);
    EXPECT_FALSE(listed.error);
}

// The empty string is the root. For "a" without recursion three of the seven nodes remain: "a" is
// the folder itself, "a/b/deep.txt" has the parent "a/b", and "ab.txt" and "top.txt" lie outside.
// An absent folder and a file used as a folder both give an empty list without an error, since no
// node lies below them.
INSTANTIATE_TEST_SUITE_P(
    Folders, ListFilesCases,
    ::testing::Values(
        ListingCase{"RootChildrenWithoutTheRoot", "", false, {"a", "ab.txt", "top.txt"}},
        ListingCase{"RootEverythingButTheRoot",
                    "",
                    true,
                    {"a", "a/b", "a/b/deep.txt", "a/gone", "a/note.txt", "ab.txt", "top.txt"}},
        ListingCase{"FolderChildren", "a", false, {"a/b", "a/gone", "a/note.txt"}},
        ListingCase{"FolderEveryDepth", "a", true, {"a/b", "a/b/deep.txt", "a/gone", "a/note.txt"}},
        ListingCase{"NestedFolder", "a/b", false, {"a/b/deep.txt"}},
        ListingCase{"DeletedEmptyFolder", "a/gone", true, {}},
        ListingCase{"AbsentFolder", "missing", false, {}},
        ListingCase{"AbsentFolderRecursive", "a/missing", true, {}},
        ListingCase{"FileAsFolder", "a/note.txt", true, {}}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

TEST_F(ListFilesTest, RecordsCarryTheNodesAndTheirRemoteThumbnails) {
    // An identifier that no node has: its icon must neither add a record nor end up on another
    // node.
    const cxuuid::NodeID stranger(cxuuid::makeUuidV4());
    publishIcons({iconOf(m_deep, {0x01, 0x02}), iconOf(m_note, {0x03}),
                  // A second entry of the same node loses to the first.
                  iconOf(m_note, {0x09, 0x09}),
                  cxcs::v1::IconPreview{stranger.bytes(), {0x07}, {}}});

    const TreeMetadataNodeInfoList listed = list("", true);

    // The seven nodes of the fixture without the root. The test stops here on a mismatch, as the
    // lookups below need every node to be listed.
    ASSERT_EQ(listed.files.size(), 7u);
    EXPECT_FALSE(listed.error);
    const auto expectRecord = [&](const cxsync::TreeMetadataNode& node, cxcore::FileType type,
                                  std::int64_t size, std::optional<Icon> icon) {
        // Adds the node's path to each failure inside the helper, which would otherwise point to
        // the same lines for all nodes.
        SCOPED_TRACE(node.path.utf8());
        const TreeMetadataNodeInfo& info = entryAt(listed, node.path.utf8());
        EXPECT_EQ(info.id, node.id.toString());
        EXPECT_EQ(info.type, type);
        EXPECT_EQ(info.size, size);
        EXPECT_EQ(info.icon, icon);
        EXPECT_EQ(info.isDeleted, node.isDeleted);
    };
    using cxcore::FileType;
    expectRecord(m_a, FileType::directory, 0, std::nullopt);
    expectRecord(m_ab, FileType::directory, 0, std::nullopt);
    // 12 is the length of "deep content"; the sizes below follow from their contents in the same
    // way.
    expectRecord(m_deep, FileType::file, 12, Icon{0x01, 0x02});
    expectRecord(m_gone, FileType::directory, 0, std::nullopt);
    expectRecord(m_note, FileType::file, 4, Icon{0x03});
    // Files without an entry in the icons object.
    expectRecord(m_prefixed, FileType::file, 8, std::nullopt);
    expectRecord(m_removed, FileType::file, 7, std::nullopt);
    // The helper compares the flag with the node's own. These two lines check it against a fixed
    // true, so a flag that the fixture failed to set would show.
    EXPECT_TRUE(entryAt(listed, "top.txt").isDeleted);
    EXPECT_TRUE(entryAt(listed, "a/gone").isDeleted);
}

// The fixture publishes a tree without an icons reference and this test does not add one, so there
// is nothing to fetch.
TEST_F(ListFilesTest, TreeWithoutIconsReferenceAsksNoDownload) {
    const TreeMetadataNodeInfoList listed = list("a", false);

    EXPECT_EQ(pathsOf(listed), (std::vector<std::string>{"a/b", "a/gone", "a/note.txt"}));
    for (const auto& info : listed.files) {
        EXPECT_FALSE(info.icon) << info.path;
    }
    // Shows that the icons are missing because none were asked for, not because a download failed.
    EXPECT_EQ(downloads(), 0u);
}

// An icons object that cannot be fetched or opened costs the thumbnails, never the listing.
struct BrokenIcons {
    const char* name;
    // A part of the warning that is expected in the log; it tells the failure at download from the
    // one at decryption.
    const char* logged;
    // Changes the reference and leaves the uploaded object alone. A plain function pointer is
    // enough because the lambdas capture nothing.
    void (*damage)(cxsync::IconsReference&);
};

void PrintTo(const BrokenIcons& row, std::ostream* out) {
    *out << row.name;
}

class ListFilesBrokenIcons : public ListFilesTest,
                             public ::testing::WithParamInterface<BrokenIcons> {};

TEST_P(ListFilesBrokenIcons, EveryNodeIsListedWithoutIcon) {
    // Uploads valid icons for two listed nodes first, so their absence later comes from the damage
    // and not from missing entries.
    cxsync::IconsReference reference =
        publishIcons({iconOf(m_note, {0x03}), iconOf(m_prefixed, {0x04})});
    GetParam().damage(reference);
    // Publishes the damaged reference over the good one, so the listing finds it in the tree.
    writeIcons(reference);

    // Starts after the uploads, so the text holds what the listing logs. It is read right after
    // the listing, hence the synchronous policy.
    cxtest::LogCapture log({"sync"}, cxlog::Level::warning, cxlog::LoggingPolicy::synchronous);
    const TreeMetadataNodeInfoList listed = list("", true);
    const std::string text = log.text();

    // All seven nodes are still there and the result has no error: the warning in the log is the
    // one trace of the failure.
    EXPECT_EQ(listed.files.size(), 7u);
    EXPECT_FALSE(listed.error);
    for (const auto& info : listed.files) {
        EXPECT_FALSE(info.icon) << info.path;
    }
    EXPECT_NE(text.find(GetParam().logged), std::string::npos) << text;
}

// WrongTag flips the lowest bit of the tag's first byte, so the object is downloaded but does not
// decrypt. GoneObject fails one step earlier, at the download.
INSTANTIATE_TEST_SUITE_P(
    Objects, ListFilesBrokenIcons,
    ::testing::Values(BrokenIcons{"WrongTag",
                                  "Failed to decrypt downloaded icons! Skipping remote icons.",
                                  [](cxsync::IconsReference& reference) { reference.tag[0] ^= 1; }},
                      BrokenIcons{"GoneObject",
                                  "Failed to download icons from cloudstorage. Skipping remote",
                                  [](cxsync::IconsReference& reference) {
                                      // A new random identifier, under which nothing was uploaded.
                                      reference.url = cxuuid::CloudFileID(cxuuid::makeUuidV4());
                                  }}),
    [](const ::testing::TestParamInfo<BrokenIcons>& info) { return info.param.name; });

}  // namespace
