// Removal, renaming and the listing of lockers against the emulator.
#include <gtest/gtest.h>

#include "cxcs/Objects.h"
#include "cxexception/CxCoreException.h"
#include "cxjson/CxJsonException.h"
#include "cxjson/Keys.h"
#include "cxlockers/LockerFactory.h"
#include "cxlockers/LockerUtils.h"
#include "cxrecords/ShareRoleText.h"
#include "support/Emulator.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"
#include "support/VaultsUser.h"

namespace {

using cxcore::CxCoreException;
using cxcore::LockerFactory;
using cxcore::ShareRole;
using cxcore::vaults_v2::VaultsLockerProperties;
using lockerstest::VaultsUser;
using nlohmann::json;

using lockerstest::kDelete;
using lockerstest::kDeleteObjects;
using lockerstest::kGet;
using lockerstest::kItems;
using lockerstest::kPut;

// The id is drawn inside cloudProperties, so it is read back from the created locker.
cxuuid::LockerID createCloudLocker(const VaultsUser& user, const std::string& name) {
    return LockerFactory::createLocker(user.account, user.cloudProperties(name), user.vaults)
        ->getId();
}

// The false passed to create makes the locker local. Tests of removal and renaming use it where
// the cloud part would only add requests.
cxuuid::LockerID createLocalLocker(const VaultsUser& user, const std::string& name) {
    const cxuuid::LockerID id(cxuuid::makeUuidV4());
    LockerFactory::createLocker(
        user.account, VaultsLockerProperties::create(name, id, {3, 0, 0}, false, 1), user.vaults);
    return id;
}

// Puts three objects straight into the emulator's storage through its control path, so no user's
// request list grows by it.
void seedObject(const cxuuid::LockerID& locker) {
    cxtest::Emulator::instance().control("/_emulator/cloudstorage/objects",
                                         {{"locker_id", locker.toString()}, {"count", 3}});
}

TEST(RemoveLocker, CloudLockerInOrderWithItsObjects) {
    VaultsUser user;
    const auto id = createCloudLocker(user, "Gone");
    seedObject(id);
    const auto before = user.requestCount();
    cxcore::removeLocker(user.account, id, user.vaults, user.cloud);
    // The order matters: read the locker, write the deletion mark, delete its tree item, delete
    // the stored objects, and delete the locker's folder last. As long as the folder exists, a
    // removal that stopped halfway can still be found and repeated.
    EXPECT_EQ(user.requests(before),
              (std::vector<std::string>{kGet, kPut, kDelete, kDeleteObjects, kDelete}));
    EXPECT_TRUE(cxcs::getObjects(id, user.cloud).empty());
    EXPECT_TRUE(cxcore::fetchLockers(user.account, user.vaults).empty());
    // fetchLockers sees only folders, so a tree item left behind would go unnoticed without this
    // separate listing of plain items.
    EXPECT_TRUE(user.vaults->fetchPagedItems(user.account, {zkapi::item_type::item}).items.empty());
}

TEST(RemoveLocker, LocalLockerHasNoTreeOrObjects) {
    VaultsUser user;
    const auto id = createLocalLocker(user, "Local");
    const auto before = user.requestCount();
    cxcore::removeLocker(user.account, id, user.vaults, user.cloud);
    // Compared with a cloud locker, the tree DELETE and the objects' DELETE are missing; the
    // single DELETE is the folder's.
    EXPECT_EQ(user.requests(before), (std::vector<std::string>{kGet, kPut, kDelete}));
    EXPECT_TRUE(cxcore::fetchLockers(user.account, user.vaults).empty());
}

// The mark comes first, so a removal that failed later is resumed without writing it again.
TEST(RemoveLocker, RepeatedAfterAFailureSkipsTheMark) {
    VaultsUser user;
    const auto id = createCloudLocker(user, "Stuck");
    // Only the second DELETE on the items path fails. The first one, for the tree, goes through,
    // so the removal stops at its last step with the objects already deleted.
    user.fault({{"method", "DELETE"}, {"path", kItems}, {"attempts", {2}}, {"status", 503}});
    const auto before = user.requestCount();
    try {
        cxcore::removeLocker(user.account, id, user.vaults, user.cloud);
        ADD_FAILURE() << "removed";
    } catch (const cxexception::CxException& e) {
        // The service's status is added to 504000, so 503 arrives as 504503.
        EXPECT_EQ(e.errorCode(), 504503u);
    }
    EXPECT_EQ(user.requests(before),
              (std::vector<std::string>{kGet, kPut, kDelete, kDeleteObjects, kDelete}));
    const auto left = cxcore::fetchLockers(user.account, user.vaults);
    ASSERT_EQ(left.size(), 1u);
    // The mark was written before the failure and is what the second removal finds.
    EXPECT_TRUE(left.begin()->second.properties.markedForDeletion);

    const auto again = user.requestCount();
    cxcore::removeLocker(user.account, id, user.vaults, user.cloud);
    // No PUT, because the mark is already set, and no DELETE for the tree, which went in the first
    // run. The objects' DELETE is sent again although nothing is left to delete, so it has to
    // succeed on an empty locker.
    EXPECT_EQ(user.requests(again), (std::vector<std::string>{kGet, kDeleteObjects, kDelete}));
    EXPECT_TRUE(cxcore::fetchLockers(user.account, user.vaults).empty());
}

class RemoveLockerRefused : public testing::TestWithParam<ShareRole> {};

INSTANTIATE_TEST_SUITE_P(Members, RemoveLockerRefused,
                         testing::Values(ShareRole::user, ShareRole::readonly),
                         [](const auto& info) { return cxcore::toString(info.param); });

// Both roles below owner must be refused, and the message has to name the role the member really
// has.
TEST_P(RemoveLockerRefused, ForAnyoneButTheOwner) {
    VaultsUser owner;
    VaultsUser member;
    const auto id = createLocalLocker(owner, "Theirs");
    owner.share(member, id, GetParam());
    EXPECT_CX_THROW(cxcore::removeLocker(member.account, id, member.vaults, member.cloud),
                    CxCoreException, 2036,
                    "No permission to perform locker remove. Required permission: owner. "
                    "Actual permission: " +
                        cxcore::toString(GetParam()));
    // The whole history of the member is compared, which works because share sends its requests as
    // the owner. The single GET shows that the role is checked after the locker is read and before
    // the mark is written.
    EXPECT_EQ(member.requests(), (std::vector<std::string>{kGet}));
    EXPECT_EQ(cxcore::fetchLockers(owner.account, owner.vaults).size(), 1u);
}

TEST(RenameLocker, OwnerAndUserRename) {
    VaultsUser owner;
    VaultsUser member;
    const auto id = createCloudLocker(owner, "Before");
    cxcore::renameLocker("After", owner.account, id, owner.vaults);
    // Resolved again through the owner's client, so the name compared is the stored one. The same
    // is done after the member's rename, which shows that the write of a user reaches the owner.
    EXPECT_EQ(owner.vaults->resolveVaultsV2Pair(owner.account, id).lockerData.properties.name,
              std::optional<std::string>("After"));

    owner.share(member, id, ShareRole::user);
    cxcore::renameLocker("Member's", member.account, id, member.vaults);
    EXPECT_EQ(owner.vaults->resolveVaultsV2Pair(owner.account, id).lockerData.properties.name,
              std::optional<std::string>("Member's"));
}

TEST(RenameLocker, ReadOnlyMemberIsRefusedBeforeTheNameIsChecked) {
    VaultsUser owner;
    VaultsUser reader;
    const auto id = createLocalLocker(owner, "Read only");
    owner.share(reader, id, ShareRole::readonly);
    // The empty name would give error 1007 for an owner. Getting 2036 for it here proves that the
    // permission check runs first.
    for (const std::string name : {"New", ""}) {
        EXPECT_CX_THROW(cxcore::renameLocker(name, reader.account, id, reader.vaults),
                        CxCoreException, 2036,
                        "No permission to perform locker rename. Required permission: owner, "
                        "user. Actual permission: readonly");
    }
    // One GET for each of the two names and no PUT.
    EXPECT_EQ(reader.requests(), (std::vector<std::string>{kGet, kGet}));
}

TEST(RenameLocker, EmptyNameIsRefused) {
    VaultsUser owner;
    const auto id = createLocalLocker(owner, "Named");
    const auto before = owner.requestCount();
    EXPECT_CX_THROW(cxcore::renameLocker("", owner.account, id, owner.vaults), CxCoreException,
                    1007, "Locker must have name");
    // The name is checked after the locker was fetched, so a GET is sent even for a name that can
    // never be accepted.
    EXPECT_EQ(owner.requests(before), (std::vector<std::string>{kGet}));
}

TEST(RenameLocker, SameNameWritesNothing) {
    VaultsUser owner;
    const auto id = createLocalLocker(owner, "Same");
    const auto before = owner.requestCount();
    // The capture must exist before the call, since the log line is the only sign that tells a
    // skipped rename from one that failed silently.
    cxtest::LogCapture log({"lockerv3"});
    cxcore::renameLocker("Same", owner.account, id, owner.vaults);
    EXPECT_EQ(owner.requests(before), (std::vector<std::string>{kGet}));
    EXPECT_NE(
        log.text().find("Skipped renaming due to new name being equal to current locker name"),
        std::string::npos);
}

// Fixes the sort position of a random id. The UUID version and variant are kept in bytes 6 and 8,
// so replacing byte 0 leaves a valid version 4 id.
cxuuid::LockerID idStartingWith(std::uint8_t first) {
    auto bytes = cxuuid::makeUuidV4();
    bytes[0] = first;
    return cxuuid::LockerID(bytes);
}

// Gives the complete JSON of a valid locker, from which a test erases one field. Whatever the
// listing then does is caused by that field alone.
json lockerValue(const cxuuid::LockerID& id) {
    json value;
    to_json(value, VaultsLockerProperties::create("Raw", id, {3, 0, 0}, true, 1));
    return value;
}

TEST(FetchLockers, OrderedByIdBytesMarkedOnesIncluded) {
    VaultsUser user;
    const auto high = idStartingWith(0xf0);
    const auto low = idStartingWith(0x01);
    // Created in the reverse of the expected order, so a listing in order of creation would fail.
    // The bytes also tell unsigned from signed comparison: as a signed byte 0xf0 is -16 and would
    // sort before 0x01.
    for (const auto& id : {high, low}) {
        LockerFactory::createLocker(user.account,
                                    VaultsLockerProperties::create("L", id, {3, 0, 0}, false, 1),
                                    user.vaults);
    }
    // The mark is written directly instead of through removeLocker, which would go on and delete
    // the item.
    auto marked = user.vaults->resolveVaultsV2Pair(user.account, high).lockerData;
    marked.properties.markedForDeletion = true;
    user.vaults->updateLockerItem(user.account, marked.item, marked.properties);

    const auto lockers = cxcore::fetchLockers(user.account, user.vaults);
    ASSERT_EQ(lockers.size(), 2u);
    EXPECT_EQ(lockers.begin()->first, low);
    EXPECT_EQ(std::next(lockers.begin())->first, high);
    EXPECT_TRUE(std::next(lockers.begin())->second.properties.markedForDeletion);
    EXPECT_FALSE(lockers.begin()->second.properties.markedForDeletion);
}

TEST(FetchLockers, UnsupportedLockerIsSkippedWithAWarning) {
    VaultsUser user;
    const auto kept = createLocalLocker(user, "Kept");
    const auto old = cxuuid::LockerID(cxuuid::makeUuidV4());
    auto value = lockerValue(old);
    // A locker without its volume key counts as unsupported: it is left out with a warning, and
    // the other lockers are still returned.
    value["keys"].erase("volume_key");
    user.createRawFolderItem(old, value);

    cxtest::LogCapture log({"vaultsapi"});
    const auto lockers = cxcore::fetchLockers(user.account, user.vaults);
    ASSERT_EQ(lockers.size(), 1u);
    EXPECT_EQ(lockers.begin()->first, kept);
    EXPECT_NE(log.text().find("Found not supported locker with id: " + old.toString()),
              std::string::npos);
}

TEST(FetchLockers, AnotherMissingKeyFailsTheListing) {
    VaultsUser user;
    createLocalLocker(user, "Fine");
    const auto unsupported = cxuuid::LockerID(cxuuid::makeUuidV4());
    auto skipped = lockerValue(unsupported);
    // A missing crypto_version is also treated as unsupported, so this item must not be the one
    // that raises the error.
    skipped.erase("crypto_version");
    user.createRawFolderItem(unsupported, skipped);
    const auto broken = cxuuid::LockerID(cxuuid::makeUuidV4());
    auto value = lockerValue(broken);
    // This field is not among those that mark a locker as unsupported, so its absence ends the
    // whole listing, and the valid locker "Fine" is not returned either.
    value.erase("marked_for_deletion");
    user.createRawFolderItem(broken, value);
    EXPECT_CX_THROW(cxcore::fetchLockers(user.account, user.vaults), cxjson::CxJsonException,
                    cxjson::keys::errorCodeForKey("marked_for_deletion"),
                    "marked_for_deletion field is missing");
}

TEST(FetchLockers, OrganisationRootFolderIsNeverListed) {
    VaultsUser user(true);
    const auto root = cxuuid::LockerID::fromString(*user.rootFolderId);
    // A well-formed locker is stored under the root folder's id, so only the id can be the reason
    // for leaving it out.
    user.vaults->createFolderItem(
        user.account, root, VaultsLockerProperties::create("Root", root, {3, 0, 0}, false, 1));
    const auto kept = createLocalLocker(user, "Team");
    const auto lockers = cxcore::fetchLockers(user.account, user.vaults);
    ASSERT_EQ(lockers.size(), 1u);
    EXPECT_EQ(lockers.begin()->first, kept);
    // The raw listing has both folders, which proves that the root was stored and then filtered by
    // fetchLockers.
    EXPECT_EQ(user.vaults->fetchPagedItems(user.account, {zkapi::item_type::folder}).items.size(),
              2u);
}

// The service keeps item ids unique; a listing that repeats one anyway keeps its first item.
class RepeatingVaults : public cxcore::vaults_v2::VaultsApi {
public:
    using VaultsApi::VaultsApi;

    // Appends a copy of the first item with its role changed to readonly, so the two items with
    // the same id can be told apart. The list must not be empty, because front() has no valid
    // result then; the test creates a locker first.
    cxcore::vaults_v2::VaultsPagedItems fetchPagedItems(
        const std::shared_ptr<cxcore::Account>& account, const std::vector<zkapi::item_type>& types,
        std::optional<bool> withSecrets) const override {
        auto items = VaultsApi::fetchPagedItems(account, types, withSecrets);
        auto repeated = items.items.front();
        repeated.itemKey->itemAcls = {ShareRole::readonly};
        items.items.push_back(repeated);
        return items;
    }
};

TEST(FetchLockers, RepeatedIdKeepsTheFirstItem) {
    VaultsUser user;
    const auto id = createLocalLocker(user, "Once");
    const auto& emulator = cxtest::Emulator::instance();
    // Uses the user's own token, so this client sees the same items as user.vaults.
    const auto vaults = std::make_shared<RepeatingVaults>(
        cxnet::http::AuthData{cxnet::http::AuthType::Bearer, user.token}, emulator.url());
    vaults->setTransferSettings(emulator.settings());
    const auto lockers = cxcore::fetchLockers(user.account, vaults);
    ASSERT_EQ(lockers.size(), 1u);
    EXPECT_EQ(lockers.begin()->first, id);
    // The first item carries owner and the repeated one readonly, so readonly here would mean that
    // the later item had replaced the earlier.
    EXPECT_EQ(lockers.begin()->second.role, ShareRole::owner);
}

}  // namespace
