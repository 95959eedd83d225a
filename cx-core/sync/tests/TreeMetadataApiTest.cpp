// The tree access of a locker against the emulator's vaults service.
#include <gtest/gtest.h>

#include "context/TreeMetadataApi.h"
#include "cxexception/CxCoreException.h"
#include "support/ExpectThrow.h"
#include "support/SyncUser.h"
#include "support/TempDir.h"

namespace {

using cxcore::sync::TreeMetadataApi;

// Creates lockers in the emulator, builds the tree access over them and compares what it hands
// back with what was stored. Account and vaults service both come from one SyncUser, and the
// locker has to exist with a tree before construction, because the constructor throws otherwise.
// The icons reference can also be replaced on a live object, and the getter then returns the new
// one.
TEST(TreeMetadataApi, HoldsTheTreeRoleAndPathOfTheLocker) {
    synctest::SyncUser user;
    auto tree = synctest::rootOnlyTree();
    const auto node = synctest::fileNode("a.txt", cxuuid::CloudFileID(cxuuid::makeUuidV4()));
    // The map is keyed by the node's own path, and the whole map is compared below, so this node
    // must survive storing and reading.
    tree.tree.emplace(node.path, node);
    cxsync::IconsReference icons(cxuuid::CloudFileID(cxuuid::makeUuidV4()), {}, {}, {});
    // Set before createLocker, which takes the tree as it is at that moment.
    tree.icons = icons;
    const auto locker = user.createLocker(tree);
    cxtest::TempDir dir;
    const cxfs::AbsolutePath folder(dir.path() / "my locker/");

    const TreeMetadataApi api(locker, folder, user.account, user.vaults);
    EXPECT_EQ(api.lockerId(), locker);
    EXPECT_EQ(api.lockerLocalPath(), folder);
    EXPECT_EQ(api.shareRole(), cxcore::ShareRole::owner);
    EXPECT_EQ(api.getAccount(), user.account);
    EXPECT_EQ(api.getSyncTree()->getNativeTree(), tree.tree);
    EXPECT_EQ(api.getTreeIconsReference(), std::optional(icons));
}

TEST(TreeMetadataApi, ReplacedIconsReferenceIsTheOneHandedOut) {
    synctest::SyncUser user;
    const auto locker = user.createLocker(synctest::rootOnlyTree());
    cxtest::TempDir dir;
    TreeMetadataApi api(locker, cxfs::AbsolutePath(dir.path()), user.account, user.vaults);
    // Starting from none shows that the value read later comes from the setter alone.
    EXPECT_FALSE(api.getTreeIconsReference());
    const cxsync::IconsReference icons(std::string("legacy/icons"), {}, {}, {});
    api.setTreeIconsReference(icons);
    EXPECT_EQ(api.getTreeIconsReference(), std::optional(icons));
}

TEST(TreeMetadataApi, UnknownLockerOrLockerWithoutTreeMakesNoObject) {
    synctest::SyncUser user;
    cxtest::TempDir dir;
    const cxfs::AbsolutePath folder(dir.path());
    const cxuuid::LockerID missing(cxuuid::makeUuidV4());
    EXPECT_CX_THROW(TreeMetadataApi(missing, folder, user.account, user.vaults),
                    cxcore::CxCoreException, 2002,
                    "Locker with id: " + missing.toString() + " not found");

    // This locker gets a folder item but no tree, so the lookup succeeds and the failure is 2004
    // instead of 2002.
    const cxuuid::LockerID bare(cxuuid::makeUuidV4());
    user.vaults->createFolderItem(
        user.account, bare,
        cxcore::vaults_v2::VaultsLockerProperties::create("Bare", bare, {3, 0, 0}, true, 1));
    EXPECT_CX_THROW(TreeMetadataApi(bare, folder, user.account, user.vaults),
                    cxcore::CxCoreException, 2004,
                    "Tree item of VaultsV2 Json not initialized (Locker is not initialized)");
}

}  // namespace
