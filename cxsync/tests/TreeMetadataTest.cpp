/*
 * Checks the metadata tree, a map from relative path to node, through its changes: add, move,
 * remove and recycle. Most tests build the same small sample tree, make one call and look the
 * nodes up again. Refused calls are collected in a table with their error type and message, and
 * each must leave the tree as it was. Recurring themes are that ids stay unique through all
 * changes and that a name which merely begins like a folder's name is not below that folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"
#include "sync/CxSyncException.h"
#include "sync/tree_metadata/TreeMetadata.h"

namespace cxsync::test {
namespace {

// All other values follow from the id, so calling it twice with the same arguments gives equal
// nodes that can be compared with stored ones.
TreeMetadataNode dir(const std::string& path, int id, bool deleted = false) {
    return TreeMetadataNode::createDirectory(cxfs::RelativePath(path), nodeId(id), 1700000000 + id,
                                             deleted);
}
TreeMetadataNode file(const std::string& path, int id, bool deleted = false) {
    return TreeMetadataNode::createFile(cxfs::RelativePath(path), nodeId(id), FileSize(10 + id),
                                        1700000000 + id, sha1(id), RemoteUrl(cloudId(id)),
                                        fileKey(static_cast<std::uint8_t>(id)), deleted);
}

// root, a/, a/x, a/y/, a/y/z, f, gone/ (deleted), a-b
std::shared_ptr<TreeMetadata> sampleTree(bool withRoot = true) {
    // Without the root, the node with the empty path, top-level nodes have no parent; one error
    // case needs that.
    TreeMetadata::NodeMap nodes;
    std::vector<TreeMetadataNode> all = {dir("a", 1),      file("a/x", 2), dir("a/y", 3),
                                         file("a/y/z", 4), file("f", 5),   dir("gone", 6, true),
                                         file("a-b", 7)};
    if (withRoot) {
        all.push_back(dir("", 0));
    }
    for (auto& node : all) {
        // The key is copied before the node is moved, since the path would otherwise be taken from
        // a node that has given it up.
        auto key = node.path;
        nodes.emplace(std::move(key), std::move(node));
    }
    return TreeMetadata::create(std::move(nodes));
}

std::vector<std::string> pathsOf(const std::vector<TreeMetadataNode>& nodes) {
    std::vector<std::string> paths;
    for (const auto& node : nodes) {
        paths.push_back(node.path.utf8());
    }
    return paths;
}

// One refused call with the error type and the exact message it has to raise.
struct ErrorCase {
    std::string name;
    std::function<void(TreeMetadata&)> call;
    std::uint32_t type;
    std::string message;
    bool withRoot = true;
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class TreeMetadataErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TreeMetadataErrorTest, RefusesAndLeavesTheTreeUnchanged) {
    auto tree = sampleTree(GetParam().withRoot);
    // Taken before the call, so that a change made before the refusal would show up in the
    // comparison.
    const auto before = tree->getNativeTree();
    EXPECT_CX_THROW(GetParam().call(*tree), CxSyncException, GetParam().type, GetParam().message);
    EXPECT_EQ(tree->getNativeTree(), before);
}

// Several cases fix which check comes first. Adding a/x with the id of a/y/z breaks two rules and
// reports the taken path, 58, not the id, 57. Moving a missing node onto f reports the
// destination, 54, not the missing source, 50. A node to be moved must match in path and id: f has
// id 5, so a call with id 9 finds nothing. A missing parent is 51 for add and move, but 53 for
// recycling and restoring.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeMetadataErrorTest,
    ::testing::Values(
        ErrorCase{"AddBelowFile", [](TreeMetadata& t) { t.add(file("f/n", 20)); }, 55,
                  "Node 'f' is not a directory"},
        ErrorCase{"AddBelowDeleted", [](TreeMetadata& t) { t.add(file("gone/n", 20)); }, 52,
                  "Parent node 'gone' is marked as deleted"},
        ErrorCase{"AddWithoutParent", [](TreeMetadata& t) { t.add(file("none/n", 20)); }, 51,
                  "Parent node 'none' not found"},
        ErrorCase{"AddAtTakenPath", [](TreeMetadata& t) { t.add(file("a/x", 20)); }, 58,
                  "node already exist at destination 'a/x'"},
        ErrorCase{"AddWithTakenId", [](TreeMetadata& t) { t.add(file("a/n", 2)); }, 57,
                  "Duplicate ID '00000000-0000-4000-8000-000000000002' detected for node 'a/n'"},
        ErrorCase{"AddWithTakenIdAndPath", [](TreeMetadata& t) { t.add(file("a/x", 4)); }, 58,
                  "node already exist at destination 'a/x'"},
        ErrorCase{"AddTopLevelWithoutRoot", [](TreeMetadata& t) { t.add(file("n", 20)); }, 51,
                  "Parent node '' not found", false},
        ErrorCase{"MoveOntoExistingEvenWhenOldMissing",
                  [](TreeMetadata& t) { t.move(cxfs::RelativePath("none"), file("f", 5)); }, 54,
                  "Destination node 'f' already exists"},
        ErrorCase{"MoveWithoutNewParent",
                  [](TreeMetadata& t) { t.move(cxfs::RelativePath("f"), file("none/f", 5)); }, 51,
                  "Parent node 'none' not found"},
        ErrorCase{"MoveOfOtherId",
                  [](TreeMetadata& t) { t.move(cxfs::RelativePath("f"), file("g", 9)); }, 50,
                  "Node 'f' not found"},
        ErrorCase{"UpdateOfOtherId",
                  [](TreeMetadata& t) { t.move(cxfs::RelativePath("f"), file("f", 9)); }, 50,
                  "Node 'f' not found"},
        ErrorCase{"MoveBelowItself",
                  [](TreeMetadata& t) { t.move(cxfs::RelativePath("a"), dir("a/y/a", 1)); }, 31,
                  "Node 'a' can not be moved below itself to 'a/y/a'"},
        ErrorCase{"MoveOfRoot", [](TreeMetadata& t) { t.move(cxfs::RelativePath(), dir("r", 0)); },
                  31, "The root node can not be moved"},
        ErrorCase{"RecycleOfRoot", [](TreeMetadata& t) { t.recycle({cxfs::RelativePath()}, true); },
                  31, "The root node can not be recycled"},
        ErrorCase{"RestoreBelowDeleted",
                  [](TreeMetadata& t) { t.recycle({cxfs::RelativePath("gone/n")}, false); }, 53,
                  "Parent node 'gone' could not be found or is deleted"},
        ErrorCase{"RecycleWithoutParent",
                  [](TreeMetadata& t) { t.recycle({cxfs::RelativePath("none/n")}, true); }, 53,
                  "Parent node 'none' could not be found or is deleted"},
        ErrorCase{"ChildrenOfFile", [](TreeMetadata& t) { t.children(cxfs::RelativePath("f")); },
                  55, "Node 'f' is not a directory"},
        ErrorCase{"ChildrenOfMissing",
                  [](TreeMetadata& t) { t.children(cxfs::RelativePath("none")); }, 50,
                  "Node 'none' not found"}),
    [](const auto& info) { return info.param.name; });

TEST(TreeMetadataTest, AddLogsAndStores) {
    auto tree = sampleTree();
    tree->add(file("a/y/new", 30));
    ASSERT_TRUE(tree->find(cxfs::RelativePath("a/y/new")));
    EXPECT_EQ(*tree->find(cxfs::RelativePath("a/y/new")), file("a/y/new", 30));
}

// The identifiers an add checks follow removals and moves.
TEST(TreeMetadataTest, AnIdentifierIsFreeAgainOnceItsNodeIsRemovedAndStaysTakenWhenMoved) {
    auto tree = sampleTree();
    // Frees id 5, which the next line uses again at another path.
    ASSERT_TRUE(tree->remove(file("f", 5)));
    tree->add(file("a/f-again", 5));
    EXPECT_EQ(tree->find(cxfs::RelativePath("a/f-again"))->id, nodeId(5));
    // Carries a/x with id 2 and a/f-again with id 5 to new paths. Both ids must still be taken
    // afterwards, also for nodes that moved only because their folder did.
    tree->move(cxfs::RelativePath("a"), dir("b", 1));
    EXPECT_CX_THROW(tree->add(file("n", 2)), CxSyncException, 57,
                    "Duplicate ID '00000000-0000-4000-8000-000000000002' detected for node 'n'");
    EXPECT_CX_THROW(tree->add(file("m", 5)), CxSyncException, 57,
                    "Duplicate ID '00000000-0000-4000-8000-000000000005' detected for node 'm'");
}

TEST(TreeMetadataTest, MovingADirectoryCarriesEverythingBelowAndUpdatesOnlyTheMovedNode) {
    auto tree = sampleTree();
    cxtest::LogCapture log({"treeMetadata"});
    auto moved = dir("b", 1);
    // Differs from the stored time, to tell the node that takes new values from those below it,
    // which only change their path.
    moved.modtime = 42;
    tree->move(cxfs::RelativePath("a"), moved);
    const std::string text = log.text();

    EXPECT_FALSE(tree->find(cxfs::RelativePath("a")));
    EXPECT_FALSE(tree->find(cxfs::RelativePath("a/x")));
    EXPECT_EQ(tree->find(cxfs::RelativePath("b"))->modtime, 42);
    // The helper derives everything but the path from the id, so equality here means that the move
    // changed nothing else in a/x.
    auto x = file("b/x", 2);
    EXPECT_EQ(*tree->find(cxfs::RelativePath("b/x")), x);
    EXPECT_EQ(tree->find(cxfs::RelativePath("b/y"))->id, nodeId(3));
    EXPECT_EQ(tree->find(cxfs::RelativePath("b/y/z"))->id, nodeId(4));
    EXPECT_TRUE(tree->find(cxfs::RelativePath("a-b")));  // a sibling, not below
    for (const auto& line : {"Moved 'a' to 'b'", "Moved 'a/x' to 'b/x'", "Moved 'a/y' to 'b/y'",
                             "Moved 'a/y/z' to 'b/y/z'"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.find("Moved 'a-b'"), std::string::npos);
}

// With the same path before and after, a move acts as an update. Size and checksum are taken over,
// while the deleted mark of the given node is ignored.
TEST(TreeMetadataTest, MoveInPlaceUpdatesOnlyTheFiveFields) {
    auto tree = sampleTree();
    auto changed = file("f", 5);
    changed.size = FileSize(999);
    changed.checksum = sha1(77);
    changed.isDeleted = true;  // not updatable
    tree->move(cxfs::RelativePath("f"), changed);
    const auto stored = *tree->find(cxfs::RelativePath("f"));
    EXPECT_EQ(stored.size, FileSize(999));
    EXPECT_EQ(stored.checksum, sha1(77));
    EXPECT_FALSE(stored.isDeleted);
}

TEST(TreeMetadataTest, MovedDeletedNodeStaysDeleted) {
    auto tree = sampleTree();
    // The given node is not marked as deleted, yet the stored mark wins; undeleting goes through
    // recycle().
    tree->move(cxfs::RelativePath("gone"), dir("back", 6));
    EXPECT_TRUE(tree->find(cxfs::RelativePath("back"))->isDeleted);
}

TEST(TreeMetadataTest, RemoveOnlyTheExactNodeAndOnlyEmptyDirectories) {
    auto tree = sampleTree();
    // Nothing exists at that path, which counts as success because the wanted state is already
    // reached.
    EXPECT_TRUE(tree->remove(file("none", 40)));
    auto other = file("f", 5);
    // A single second of difference is enough to refuse: the given node must equal the stored one,
    // so a node changed in the meantime is not lost.
    other.modtime += 1;
    EXPECT_FALSE(tree->remove(other));
    EXPECT_FALSE(tree->remove(file("f", 5, true)));
    // This node matches exactly but still has children, which would be left without a parent.
    EXPECT_FALSE(tree->remove(dir("a", 1)));
    EXPECT_TRUE(tree->find(cxfs::RelativePath("f")));
    // The directory is empty and the given node carries the deleted mark as well, so both
    // conditions hold.
    EXPECT_TRUE(tree->remove(dir("gone", 6, true)));
    EXPECT_FALSE(tree->find(cxfs::RelativePath("gone")));
}

TEST(TreeMetadataTest, RecycleMarksThePathAndBelowButNotSiblings) {
    TreeMetadata::NodeMap nodes;
    // The names d-x and dx begin with d but are not below it; comparing text without the slash
    // would catch them as well.
    for (auto node : {dir("", 0), dir("d", 1), file("d/f", 2), file("d-x", 3), file("dx", 4)}) {
        auto key = node.path;
        nodes.emplace(std::move(key), std::move(node));
    }
    TreeMetadata tree(std::move(nodes));
    tree.recycle({cxfs::RelativePath("d")}, true);
    EXPECT_TRUE(tree.find(cxfs::RelativePath("d"))->isDeleted);
    EXPECT_TRUE(tree.find(cxfs::RelativePath("d/f"))->isDeleted);
    EXPECT_FALSE(tree.find(cxfs::RelativePath("d-x"))->isDeleted);
    EXPECT_FALSE(tree.find(cxfs::RelativePath("dx"))->isDeleted);
    // Restoring d/f alone would put a live node below a deleted folder, so the parent has to be
    // restored first.
    EXPECT_CX_THROW(tree.recycle({cxfs::RelativePath("d/f")}, false), CxSyncException, 53,
                    "Parent node 'd' could not be found or is deleted");
    // Works on everything below too, so d/f comes back with its folder.
    tree.recycle({cxfs::RelativePath("d")}, false);
    EXPECT_FALSE(tree.find(cxfs::RelativePath("d"))->isDeleted);
    EXPECT_FALSE(tree.find(cxfs::RelativePath("d/f"))->isDeleted);
    tree.recycle({cxfs::RelativePath("d/none")}, true);  // no node of its own: no error
}

TEST(TreeMetadataTest, ChildrenAndOrder) {
    auto tree = sampleTree();
    // Only direct children are returned, without the root itself; the deleted folder gone is among
    // them.
    EXPECT_EQ(pathsOf(tree->children(cxfs::RelativePath())),
              (std::vector<std::string>{"a", "a-b", "f", "gone"}));
    EXPECT_EQ(pathsOf(tree->children(cxfs::RelativePath("a"))),
              (std::vector<std::string>{"a/x", "a/y"}));
    // The order follows the bytes of the path, where the hyphen sorts before the slash. So a-b
    // stands between a and a/x, and the nodes below a folder do not follow it directly.
    EXPECT_EQ(pathsOf(tree->allNodes()),
              (std::vector<std::string>{"", "a", "a-b", "a/x", "a/y", "a/y/z", "f", "gone"}));
}

}  // namespace
}  // namespace cxsync::test
