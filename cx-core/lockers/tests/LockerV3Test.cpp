// The locker object's checks and the ownership test, without a service.
#include <gtest/gtest.h>

#include "cxexception/CxCoreException.h"
#include "cxlockers/LockerFactory.h"
#include "cxlockers/LockerV3.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"

namespace {

using cxcore::CxCoreException;
using cxcore::LockerV3;
using cxcore::vaults_v2::ItemKey;
using cxcore::vaults_v2::VaultsItem;
using cxcore::vaults_v2::VaultsLockerData;
using cxcore::vaults_v2::VaultsLockerProperties;

// Fixed ids keep the expected messages and the ownership table reproducible. kMe is the identity
// that isOwner is asked about.
const cxuuid::Uuid kMe = cxuuid::fromString("11111111-1111-4111-8111-111111111111");
const cxuuid::Uuid kOther = cxuuid::fromString("22222222-2222-4222-8222-222222222222");
const cxuuid::LockerID kLocker =
    cxuuid::LockerID::fromString("33333333-3333-4333-8333-333333333333");

// Builds a key from the identity that holds it and the identity that granted it; no key material
// is set, since these tests never decrypt. A key is self-granted when both ids are equal.
ItemKey key(const cxuuid::Uuid& holder, const cxuuid::Uuid& sharer,
            cxcore::ShareRole role = cxcore::ShareRole::owner) {
    ItemKey key;
    key.identityKeyId = holder;
    key.sharerIdentityKeyId = sharer;
    key.itemAcls = {role};
    return key;
}

// create takes neither an absent name nor a mark here, so both are set afterwards. The key is
// self-granted but has the user role, which lets a test see that the role comes from the key's
// acls.
VaultsLockerData data(std::optional<std::string> name, cxutil::Version version, bool remote,
                      bool marked) {
    auto properties = VaultsLockerProperties::create("x", kLocker, version, remote, 1);
    properties.name = std::move(name);
    properties.markedForDeletion = marked;
    VaultsItem item;
    item.itemId = kLocker.bytes();
    item.itemKey = key(kMe, kMe, cxcore::ShareRole::user);
    return VaultsLockerData(std::move(properties), item);
}

TEST(LockerV3, HoldsTheDataItWasMadeFrom) {
    const LockerV3 locker(data("Photos", {3, 0, 0}, true, false));
    EXPECT_EQ(locker.getName(), "Photos");
    EXPECT_EQ(locker.getId(), kLocker);
    EXPECT_EQ(locker.getVersion(), (cxutil::Version{3, 0, 0}));
    EXPECT_EQ(locker.getShareRole(), cxcore::ShareRole::user);
    EXPECT_EQ(locker.getLockerItem().itemId, kLocker.bytes());
    EXPECT_TRUE(locker.getProperties().remote);
    EXPECT_FALSE(locker.isMarkedForDeletion());
}

TEST(LockerV3, LocalLockerOfAnyVersionIsAccepted) {
    // The same version 2.0.0 is refused in the table below when the locker is remote, so the
    // version check applies to cloud lockers only.
    EXPECT_EQ(LockerV3(data("Old", {2, 0, 0}, false, false)).getVersion(),
              (cxutil::Version{2, 0, 0}));
}

// The input of one refused construction with the error type and the full message it must give.
// There is no remote flag because each row is built as a cloud locker.
struct RefusedData {
    const char* label;
    std::optional<std::string> name;
    cxutil::Version version;
    bool marked;
    CxCoreException::ErrorCodes type;
    std::string message;
};

void PrintTo(const RefusedData& row, std::ostream* out) {
    *out << row.label;
}

class LockerV3Refused : public testing::TestWithParam<RefusedData> {};

// The name is checked first, then the version, then the mark.
INSTANTIATE_TEST_SUITE_P(
    Checks, LockerV3Refused,
    testing::Values(
        RefusedData{"NoName",
                    std::nullopt,
                    {2, 0, 0},
                    true,
                    CxCoreException::MissingLockerName,
                    "Cannot create locker " + kLocker.toString() + " without name"},
        RefusedData{"EmptyName",
                    "",
                    {3, 0, 0},
                    false,
                    CxCoreException::MissingLockerName,
                    "Cannot create locker " + kLocker.toString() + " without name"},
        RefusedData{"CloudOfVersion2",
                    "A",
                    {2, 0, 0},
                    true,
                    CxCoreException::LockerVersionNotSupported,
                    "Locker " + kLocker.toString() +
                        " version 2.0.0 is not supported. Supported locker version: 3.0.0"},
        RefusedData{"Marked",
                    "A",
                    {3, 0, 0},
                    true,
                    CxCoreException::LockerMarkedAsDeletedWhenCreated,
                    "Locker " + kLocker.toString() + " marked for deletion during creation"}),
    [](const auto& info) { return info.param.label; });

// Some rows break several rules at once to pin the order of the checks. "NoName" also has version
// 2.0.0 and the mark, yet must report the name; "CloudOfVersion2" is marked too, yet must report
// the version.
TEST_P(LockerV3Refused, WithItsError) {
    const auto& row = GetParam();
    EXPECT_CX_THROW(LockerV3(data(row.name, row.version, true, row.marked)), CxCoreException,
                    row.type, row.message);
}

TEST(LockerV3, MarkingTwiceLogsOnceAndWritesOnlyTheCopy) {
    cxtest::LogCapture log({"lockerv3"});
    LockerV3 locker(data("Photos", {3, 0, 0}, true, false));
    locker.markForDeletion();
    // The second call finds the mark set and must neither log again nor clear it. No client is
    // passed to the locker, so the mark changes this object's properties and nothing on a service.
    locker.markForDeletion();
    EXPECT_TRUE(locker.isMarkedForDeletion());
    EXPECT_TRUE(locker.getProperties().markedForDeletion);
    const auto text = log.text();
    const std::string line = "Mark locker 'Photos' for deletion";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    // Searches from one character past the first match; finding nothing there proves that the line
    // was logged once.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
}

// own is the item's own key and may be absent; keys is the item's list of keys, which may hold
// keys of other identities. owner is the expected answer for kMe.
struct OwnerCase {
    const char* label;
    std::optional<ItemKey> own;
    std::vector<ItemKey> keys;
    bool owner;
};

void PrintTo(const OwnerCase& row, std::ostream* out) {
    *out << row.label;
}

class IsOwner : public testing::TestWithParam<OwnerCase> {};

// kMe owns the item if its own key or one in the list has kMe as both holder and sharer. So
// key(kMe, kOther) alone is not enough, but with key(kMe, kMe) in the list it is; key(kOther, kMe)
// only shows that kMe shared the item. The roles are not consulted: key(kMe, kOther) carries the
// owner role by default and still gives false.
INSTANTIATE_TEST_SUITE_P(
    Keys, IsOwner,
    testing::Values(
        OwnerCase{"OwnKeySelfGranted", key(kMe, kMe), {}, true},
        OwnerCase{"OwnKeyGrantedByAnother", key(kMe, kOther), {key(kOther, kOther)}, false},
        OwnerCase{"NoOwnKeyOnlyAnothersSelfGrantedKey", std::nullopt, {key(kOther, kOther)}, false},
        OwnerCase{"NoOwnKeySelfGrantedKeyInList",
                  std::nullopt,
                  {key(kOther, kOther), key(kMe, kMe)},
                  true},
        OwnerCase{"GrantedByAnotherButSelfGrantedInList", key(kMe, kOther), {key(kMe, kMe)}, true},
        OwnerCase{"ListKeyGrantedToAnotherByMe", std::nullopt, {key(kOther, kMe)}, false},
        OwnerCase{"NoKeysAtAll", std::nullopt, {}, false}),
    [](const auto& info) { return info.param.label; });

TEST_P(IsOwner, ByWhoGrantedTheKey) {
    // Only the two key fields are filled, since the answer must depend on nothing else in the
    // item.
    VaultsItem item;
    item.itemKey = GetParam().own;
    item.keys = GetParam().keys;
    EXPECT_EQ(cxcore::isOwner(kMe, item), GetParam().owner);
}

}  // namespace
