/*
 * Checks how tree metadata is built by default and from a vaults tree, written back, and compared.
 */
#include <gtest/gtest.h>

#include "tree/TreeMetadata.h"

namespace {

using cxcore::TreeMetadata;
using cxcore::vaults_v2::VaultsItem;
using cxcore::vaults_v2::VaultsTree;

TEST(TreeMetadata, DefaultHoldsTheRootOnlyAndWritesVersionTwo) {
    const TreeMetadata metadata;
    const auto nodes = metadata.getSyncTree()->allNodes();
    // Stops the test on failure, since nodes[0] of an empty vector is undefined.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_TRUE(nodes[0].path.empty());
    EXPECT_EQ(nodes[0].type, cxsync::NodeType::directory);
    EXPECT_FALSE(nodes[0].isDeleted);
    const auto tree = metadata.toVaultsTree();
    EXPECT_EQ(tree.tree.size(), 1u);
    EXPECT_FALSE(tree.icons);
    EXPECT_EQ(tree.version, (cxutil::Version{2, 0, 0}));
}

TEST(TreeMetadata, TreeOfVersionThreeIsWrittenAsTwoAndEmptyStaysEmpty) {
    VaultsTree three;
    three.version = {3, 0, 0};
    const auto metadata = TreeMetadata::fromVaults(three, VaultsItem{}, VaultsItem{});
    // No root is added to an empty tree on reading; only the default constructor supplies one.
    EXPECT_TRUE(metadata.getSyncTree()->allNodes().empty());
    EXPECT_EQ(metadata.toVaultsTree().version, (cxutil::Version{2, 0, 0}));
}

TEST(TreeMetadata, EqualityIsTheSameTreeAndEqualIcons) {
    const VaultsTree tree = TreeMetadata().toVaultsTree();
    const auto a = TreeMetadata::fromVaults(tree, VaultsItem{}, VaultsItem{});
    const auto b = TreeMetadata::fromVaults(tree, VaultsItem{}, VaultsItem{});
    // Both come from equal content, yet each has a sync tree of its own. A copy shares its
    // source's tree and so compares equal.
    EXPECT_FALSE(a == b);
    auto copy = a;
    EXPECT_TRUE(copy == a);
    copy.updateETag("2026-12-01 10:00:00.000001");
    // The ETag takes no part in equality, while the icons reference below does.
    EXPECT_TRUE(copy == a);
    EXPECT_EQ(copy.getEtag().get(), "2026-12-01 10:00:00.000001");
    copy.setIconsRef(cxsync::IconsReference(cxuuid::CloudFileID(cxuuid::makeUuidV4()), {}, {}, {}));
    EXPECT_FALSE(copy == a);
    copy.setIconsRef("legacy/icons", {}, {}, {});
    // The text overload keeps a plain string in the variant; std::get would throw if it held the
    // other kind.
    EXPECT_EQ(std::get<std::string>(copy.getIconsReference()->url), "legacy/icons");
}

}  // namespace
