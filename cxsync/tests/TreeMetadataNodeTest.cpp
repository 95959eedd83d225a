/*
 * Checks the node type of the metadata tree: what its two factories fill in and which members
 * equality compares. The tests start from one fixed file node and change a single member at a
 * time.
 */
#include "sync/TreeMetadataNode.h"

#include <gtest/gtest.h>

#include "JournalFixture.h"

namespace cxsync::test {
namespace {

// Gives equal nodes on every call, so a difference found later comes from the change a test made.
TreeMetadataNode file() {
    return TreeMetadataNode::createFile(cxfs::RelativePath("a/b"), nodeId(1), FileSize(5), 9,
                                        sha1(1), RemoteUrl(cloudId(1)), fileKey(1), false);
}

// A directory has size 0 and no checksum, url or file key, while a file made here has all three.
TEST(TreeMetadataNodeTest, FactoriesSetTheInvariants) {
    auto folder = TreeMetadataNode::createDirectory(cxfs::RelativePath("a"), nodeId(2), 7, true);
    EXPECT_EQ(folder.type, NodeType::directory);
    EXPECT_EQ(folder.size, FileSize(0));
    EXPECT_FALSE(folder.checksum);
    EXPECT_FALSE(folder.url);
    EXPECT_FALSE(folder.fileKey);
    EXPECT_TRUE(folder.isDeleted);
    auto f = file();
    EXPECT_EQ(f.type, NodeType::file);
    EXPECT_TRUE(f.checksum && f.url && f.fileKey);
}

TEST(TreeMetadataNodeTest, EveryMemberTakesPartInEquality) {
    EXPECT_EQ(file(), file());
    // Changes a fresh copy, so the cases below do not influence each other. Each new value must
    // differ from the one in file(), such as size 6 against 5 or time 10 against 9.
    auto differ = [](auto change) {
        auto node = file();
        change(node);
        return node;
    };
    EXPECT_NE(file(), differ([](auto& n) { n.type = NodeType::directory; }));
    EXPECT_NE(file(), differ([](auto& n) { n.id = nodeId(2); }));
    EXPECT_NE(file(), differ([](auto& n) { n.path = cxfs::RelativePath("a/c"); }));
    EXPECT_NE(file(), differ([](auto& n) { n.size = FileSize(6); }));
    EXPECT_NE(file(), differ([](auto& n) { n.modtime = 10; }));
    EXPECT_NE(file(), differ([](auto& n) { n.checksum = sha1(2); }));
    EXPECT_NE(file(), differ([](auto& n) { n.fileKey = fileKey(2); }));
    EXPECT_NE(file(), differ([](auto& n) { n.isDeleted = true; }));
    // The same identifier written as a legacy text is another url.
    EXPECT_NE(file(), differ([](auto& n) { n.url = RemoteUrl(cloudId(1).toString()); }));
}

// Path, id and time agree here, so the difference lies in the kind of node and what follows from
// it.
TEST(TreeMetadataNodeTest, DirectoryAndFileOfOnePathAndIdDiffer) {
    auto folder = TreeMetadataNode::createDirectory(cxfs::RelativePath("a/b"), nodeId(1), 9, false);
    EXPECT_NE(folder, file());
    EXPECT_EQ(folder, TreeMetadataNode::createDirectory(cxfs::RelativePath("a/b"), nodeId(1), 9, false));
}

}  // namespace
}  // namespace cxsync::test
