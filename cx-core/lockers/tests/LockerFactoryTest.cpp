// Locker creation against the emulator's vaults service.
#include <gtest/gtest.h>

#include "cxexception/CxCoreException.h"
#include "cxlockers/LockerFactory.h"
#include "cxnet/CxNetException.h"
#include "support/ExpectThrow.h"
#include "support/VaultsUser.h"

namespace {

using cxcore::CxCoreException;
using cxcore::LockerFactory;
using cxcore::vaults_v2::VaultsLockerProperties;
using lockerstest::VaultsUser;
using nlohmann::json;

using lockerstest::kDelete;
using lockerstest::kGet;
using lockerstest::kItems;
using lockerstest::kPost;

// This asks the service through the client whose requests the tests record, so compare the
// recorded requests before calling it.
std::size_t folderCount(const VaultsUser& user) {
    return user.vaults->fetchPagedItems(user.account, {zkapi::item_type::folder}).items.size();
}

TEST(LockerFactory, CloudLockerIsFolderItemReadBackThenTreeItem) {
    VaultsUser user;
    const auto properties = user.cloudProperties("Photos");
    const auto locker = LockerFactory::createLocker(user.account, properties, user.vaults);
    // The three requests are the folder item, its read-back and the tree item. They are compared
    // before the resolve below, which sends requests of its own.
    EXPECT_EQ(user.requests(), (std::vector<std::string>{kPost, kGet, kPost}));
    EXPECT_EQ(locker->getName(), "Photos");
    EXPECT_EQ(locker->getId(), properties.lockerId);
    EXPECT_EQ(locker->getShareRole(), cxcore::ShareRole::owner);

    // createLocker returns only the LockerV3, which holds no tree, so the tree has to be fetched
    // again to be inspected.
    const auto pair = user.vaults->resolveVaultsV2Pair(user.account, properties.lockerId);
    ASSERT_TRUE(pair.tree);
    // This is the version of the tree value, which is separate from the locker's own 3.0.0.
    EXPECT_EQ(pair.tree->version, (cxutil::Version{2, 0, 0}));
    // ASSERT ends the test on a mismatch, which keeps the next line from dereferencing begin() of
    // an empty map. The single entry is the root, whose path is the empty relative path.
    ASSERT_EQ(pair.tree->tree.size(), 1u);
    const auto& [path, root] = *pair.tree->tree.begin();
    EXPECT_EQ(path, cxfs::RelativePath());
    EXPECT_EQ(root.type, cxsync::NodeType::directory);
    EXPECT_FALSE(pair.tree->icons);
}

// The version check applies to remote lockers alone, so a local one of 2.0.0 is accepted. It needs
// no tree item, which leaves one POST and one GET.
TEST(LockerFactory, LocalLockerOfVersion2HasNoTreeItem) {
    VaultsUser user;
    const cxuuid::LockerID id(cxuuid::makeUuidV4());
    const auto locker = LockerFactory::createLocker(
        user.account, VaultsLockerProperties::create("Local", id, {2, 0, 0}, false, 1),
        user.vaults);
    EXPECT_EQ(user.requests(), (std::vector<std::string>{kPost, kGet}));
    EXPECT_EQ(locker->getName(), "Local");
    EXPECT_FALSE(user.vaults->resolveVaultsV2Pair(user.account, id).treeItem);
}

struct Refused {
    const char* label;
    std::optional<std::string> name;
    cxutil::Version version;
    bool marked;
    // Holds the bare code; the test adds the base of 700000 before it compares.
    CxCoreException::ErrorCodes type;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the row.
void PrintTo(const Refused& row, std::ostream* out) {
    *out << row.label;
}

// Two rows break two rules at once and so pin the order of the checks: NoNameAndVersion2 expects
// the version error, and NoName, which is also marked, expects the name error.
class LockerFactoryRefuses : public testing::TestWithParam<Refused> {};

// The version is tested before the name, the name before the mark.
INSTANTIATE_TEST_SUITE_P(
    BeforeAnyRequest, LockerFactoryRefuses,
    testing::Values(
        Refused{
            "CloudOfVersion2", "A", {2, 0, 0}, false, CxCoreException::LockerVersionNotSupported},
        Refused{"NoNameAndVersion2",
                std::nullopt,
                {2, 0, 0},
                false,
                CxCoreException::LockerVersionNotSupported},
        Refused{"NoName", std::nullopt, {3, 0, 0}, true, CxCoreException::MissingLockerName},
        Refused{"EmptyName", "", {3, 0, 0}, false, CxCoreException::MissingLockerName},
        Refused{"Marked", "A", {3, 0, 0}, true, CxCoreException::LockerMarkedAsDeletedWhenCreated}),
    [](const auto& info) { return info.param.label; });

TEST_P(LockerFactoryRefuses, WithItsCode) {
    VaultsUser user;
    // Starts from properties that would be accepted and overwrites just the three checked fields,
    // so a refusal can only come from the row's values.
    auto properties = user.cloudProperties("x");
    properties.name = GetParam().name;
    properties.configVersion = GetParam().version;
    properties.markedForDeletion = GetParam().marked;
    try {
        LockerFactory::createLocker(user.account, properties, user.vaults);
        // Reached only when nothing was thrown. ADD_FAILURE records the failure without throwing,
        // so the handler below is not entered.
        ADD_FAILURE() << "created";
    } catch (const CxCoreException& e) {
        // For example, code 2023 for an unsupported version is expected as 702023.
        EXPECT_EQ(e.errorCode(), 700000u + GetParam().type);
    }
    // An empty list shows that the checks ran before createFolderItem sent anything.
    EXPECT_TRUE(user.requests().empty());
}

struct FailedStep {
    const char* label;
    std::vector<json> faults;
    // The full code, compared without adding a base. In these rows it ends in the HTTP status:
    // 504503 for 503 and 504500 for 500.
    std::uint32_t errorCode;
    std::vector<std::string> requests;
    // Folder items still in the service afterwards: 0 when the cleanup worked, 1 when its DELETE
    // failed too.
    std::size_t foldersLeft;
};

void PrintTo(const FailedStep& row, std::ostream* out) {
    *out << row.label;
}

// "attempts" picks requests by their count: the first POST creates the folder item, so {2} hits
// the tree item. In ReadBack the first GET fails, the pair stays empty and the cleanup has to
// fetch the item itself, hence two GETs before the DELETE. The other rows already have the pair
// and go straight to the DELETE.
class LockerFactoryFailure : public testing::TestWithParam<FailedStep> {};

// Without its tree item a cloud locker could never sync, so a creation that fails after the
// folder item exists takes that item back; a failed cleanup leaves the creation's error.
INSTANTIATE_TEST_SUITE_P(
    AfterTheFolderItem, LockerFactoryFailure,
    testing::Values(FailedStep{"TreeItem",
                               {{{"method", "POST"}, {"attempts", {2}}, {"status", 503}}},
                               504503,
                               {kPost, kGet, kPost, kDelete},
                               0},
                    FailedStep{"ReadBack",
                               {{{"method", "GET"}, {"attempts", {1}}, {"status", 500}}},
                               504500,
                               {kPost, kGet, kGet, kDelete},
                               0},
                    FailedStep{"TreeItemAndCleanup",
                               {{{"method", "POST"}, {"attempts", {2}}, {"status", 503}},
                                {{"method", "DELETE"}, {"status", 500}}},
                               504503,
                               {kPost, kGet, kPost, kDelete},
                               1}),
    [](const auto& info) { return info.param.label; });

TEST_P(LockerFactoryFailure, ReportsTheStepsError) {
    const auto& row = GetParam();
    VaultsUser user;
    // Taken by copy because the row is const and the path is added to each rule here.
    for (auto rule : row.faults) {
        rule["path"] = kItems;
        user.fault(rule);
    }
    try {
        LockerFactory::createLocker(user.account, user.cloudProperties("Half"), user.vaults);
        ADD_FAILURE() << "created";
    } catch (const cxexception::CxException& e) {
        EXPECT_EQ(e.errorCode(), row.errorCode);
    }
    // Compared before folderCount, whose own request would otherwise be added to the list.
    EXPECT_EQ(user.requests(), row.requests);
    EXPECT_EQ(folderCount(user), row.foldersLeft);
}

TEST(LockerFactory, RemoteTreeFromAGivenTreeValue) {
    VaultsUser user;
    const auto properties = user.cloudProperties("Migrated");
    // Creating the folder item directly gives a cloud locker without a tree item; createLocker
    // would have added one, and addLockerRemoteTree would then return at once.
    user.vaults->createFolderItem(user.account, properties.lockerId, properties);
    const auto pair = user.vaults->resolveVaultsV2Pair(user.account, properties.lockerId);

    cxcore::vaults_v2::VaultsTree tree;
    // Differs from the 2.0.0 expected below, so the test shows that the nodes are kept while the
    // version is written anew.
    tree.version = {3, 0, 0};
    const cxfs::RelativePath root;
    const cxfs::RelativePath docs("docs");
    tree.tree.emplace(root, cxsync::TreeMetadataNode::createDirectory(
                                root, cxuuid::NodeID(cxuuid::makeUuidV4()), 0, false));
    tree.tree.emplace(docs, cxsync::TreeMetadataNode::createDirectory(
                                docs, cxuuid::NodeID(cxuuid::makeUuidV4()), 7, false));
    LockerFactory::addLockerRemoteTree(tree, user.account, pair, user.vaults);

    const auto again = user.vaults->resolveVaultsV2Pair(user.account, properties.lockerId);
    ASSERT_TRUE(again.tree);
    EXPECT_EQ(again.tree->tree, tree.tree);
    EXPECT_EQ(again.tree->version, (cxutil::Version{2, 0, 0}));

    // A pair with its tree item already: nothing is sent, and ownership is not asked.
    const auto sent = user.requestCount();
    // The stranger holds no key to this locker, so without the early return the ownership check
    // would throw NotOwnerOfLocker.
    VaultsUser stranger;
    LockerFactory::addLockerRemoteTree(std::nullopt, stranger.account, again, user.vaults);
    EXPECT_EQ(user.requestCount(), sent);
}

// The member's pair has no tree item, so the call gets past the early return to isOwner. The
// member's key was granted by the owner, not by the member, and that makes the answer false.
TEST(LockerFactory, OnlyTheOwnerAddsATreeItem) {
    VaultsUser owner;
    VaultsUser member;
    const auto properties = owner.cloudProperties("Shared");
    owner.vaults->createFolderItem(owner.account, properties.lockerId, properties);
    owner.share(member, properties.lockerId, cxcore::ShareRole::user);
    const auto pair = member.vaults->resolveVaultsV2Pair(member.account, properties.lockerId);
    // Counted after the resolve, which sends requests itself; an unchanged count then shows that
    // the refusal happens before anything is sent.
    const auto sent = member.requestCount();
    EXPECT_CX_THROW(
        LockerFactory::addLockerRemoteTree(std::nullopt, member.account, pair, member.vaults),
        CxCoreException, 2024, "Only owners are permitted to create tree items");
    EXPECT_EQ(member.requestCount(), sent);
}

}  // namespace
