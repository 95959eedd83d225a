// The facade's locker operations against the emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cxlockers/LockerFactory.h"
#include "support/Emulator.h"
#include "support/FacadeUser.h"
#include "support/LogCapture.h"

namespace {

using cxcore::CxCore;
using cxcore::ErrorInfo;
using cxcore::ShareRole;
using facadetest::coreError;
using facadetest::createdId;
using facadetest::expectError;
using facadetest::FacadeUser;
using facadetest::kAccountError;
using facadetest::kIdentityError;
using lockerstest::kDelete;
using lockerstest::kDeleteObjects;
using lockerstest::kGet;
using lockerstest::kItems;
using lockerstest::kPost;
using lockerstest::kPut;

// Each call draws a fresh random id, so two property sets never name the same locker. The keys are
// filled with different bytes (7, 8 and 9), so even the two of equal length differ and a mix-up
// between them would show when they are compared.
cxcore::LockerProperties validProperties(const std::string& name) {
    return cxcore::LockerProperties(name, cxuuid::toString(cxuuid::makeUuidV4()), 3, true, false,
                                    cxcore::SecretBytes(std::vector<std::uint8_t>(32, 7)),
                                    cxcore::SecretBytes(std::vector<std::uint8_t>(64, 8)),
                                    cxcore::SecretBytes(std::vector<std::uint8_t>(32, 9)), 1);
}

// Every locker operation, as the precondition tables see it: the error it returns, or none.
struct Operation {
    const char* label;
    // Takes the core as an argument, so one row can run twice against the same user: once signed
    // out and once signed in without an identity.
    std::function<std::optional<ErrorInfo>(CxCore&)> call;
    // False for an operation that must succeed with the account alone; the second half of
    // AccountThenIdentity branches on it.
    bool needsIdentity;
};

// googletest finds this by argument-dependent lookup when it prints a parameter. Without it, the
// raw bytes of the struct would be printed.
void PrintTo(const Operation& row, std::ostream* out) {
    *out << row.label;
}

// A well-formed id under which no locker is ever created. It passes the id parser, so an error for
// it comes from a later check.
const std::string kSomeId = "8a1e5bd4-0c1f-4d0e-9b7a-3f1c2d4e5f60";

// Delete and rename return the optional error directly; the other calls return a result whose
// error is picked out here. Each label also becomes part of a test name, so it must be unique and
// hold only letters, digits or underscores.
const Operation kOperations[] = {
    {"LockerList", [](CxCore& core) { return core.lockerList().error; }, true},
    {"LockerCreate", [](CxCore& core) { return core.lockerCreate("Name", 3, true, 1).error; },
     true},
    {"LockerCreateFromProperties",
     [](CxCore& core) { return core.lockerCreateFromProperties(validProperties("Name")).error; },
     true},
    {"LockerDelete", [](CxCore& core) { return core.lockerDelete(kSomeId); }, true},
    {"LockerRename", [](CxCore& core) { return core.lockerRename(kSomeId, "New"); }, true},
    {"AreLockersRemote", [](CxCore& core) { return core.areLockersRemote({kSomeId}).error; },
     false},
};

class Preconditions : public testing::TestWithParam<Operation> {};

INSTANTIATE_TEST_SUITE_P(LockerOperations, Preconditions, testing::ValuesIn(kOperations),
                         [](const auto& info) { return info.param.label; });

// Runs each row in two states. With no session the account error must come first, even for
// operations that need the identity too. After signIn, which gives no identity, the row either
// gets the identity error or succeeds.
TEST_P(Preconditions, AccountThenIdentity) {
    const auto& row = GetParam();
    FacadeUser owner;
    expectError(row.call(*owner.core), 701006, kAccountError);
    ASSERT_FALSE(owner.signIn().has_value());
    // Counted after the sign-in, so that its own requests do not blur the check that a refused
    // call sends nothing.
    const auto before = owner.user.requestCount();
    const auto withoutIdentity = row.call(*owner.core);
    if (row.needsIdentity) {
        expectError(withoutIdentity, 701006, kIdentityError);
        EXPECT_EQ(owner.user.requestCount(), before) << "a request was sent";
    } else {
        // The streamed message is only evaluated when the expectation fails, and then the optional
        // does hold an error, so the dereference is valid.
        EXPECT_FALSE(withoutIdentity.has_value()) << withoutIdentity->message;
    }
}

// There is no sign-in here, yet the error is about the name and not 701006, which proves the order
// of the checks. The code 702030 is category 7 followed by 02030, the number that coreError(2030,
// ...) puts in the text.
TEST(LockerCreate, EmptyNameBeforeTheSessionChecks) {
    FacadeUser owner;
    const auto created = owner.core->lockerCreate("", 3, true, 1);
    EXPECT_FALSE(created.locker.has_value());
    expectError(created.error, 702030, coreError(2030, "Locker name cannot be empty"));
}

TEST(LockerCreate, CloudLockerInOrderAndANewIdEachTime) {
    FacadeUser owner;
    owner.signInWithIdentity();
    // The capture has to exist before the create call whose log line is looked for below.
    cxtest::LogCapture log({"client"});
    const auto before = owner.user.requestCount();
    const auto created = owner.core->lockerCreate("Photos", 3, true, 1);
    const auto id = createdId(created);
    ASSERT_TRUE(created.locker.has_value());
    // The first POST and the GET are what a local locker sends as well; the last POST is made for
    // a cloud locker alone and creates its tree item.
    EXPECT_EQ(owner.user.requests(before), (std::vector<std::string>{kPost, kGet, kPost}));
    const auto& properties = created.locker->properties;
    EXPECT_EQ(properties.name, "Photos");
    EXPECT_EQ(properties.version, 3);
    EXPECT_TRUE(properties.remoteLocker);
    EXPECT_FALSE(properties.deleted);
    EXPECT_EQ(properties.cryptoVersion, 1);
    EXPECT_EQ(properties.volumeKey.size(), 32u);
    EXPECT_EQ(created.locker->role, ShareRole::owner);
    EXPECT_EQ(created.locker->vaultsItem.itemId, id);

    // Names need not be unique: the same name gives a second locker with its own id, and the list
    // then holds both.
    const auto second = createdId(owner.core->lockerCreate("Photos", 3, true, 1));
    EXPECT_NE(second, id);
    // The line carries the id of the first locker, so the id has to be chosen before the line is
    // logged.
    EXPECT_NE(log.text().find("Creating 'Photos' locker version '3' with '" + id + "' id"),
              std::string::npos);
    EXPECT_EQ(owner.core->lockerList().lockers.size(), 2u);
}

struct VersionCase {
    const char* label;
    bool remote;
    std::int32_t version;
    std::optional<std::int32_t> code;  // empty: created
};

void PrintTo(const VersionCase& row, std::ostream* out) {
    *out << row.label;
}

class LockerCreateVersions : public testing::TestWithParam<VersionCase> {};

INSTANTIATE_TEST_SUITE_P(Versions, LockerCreateVersions,
                         testing::Values(VersionCase{"CloudVersion2", true, 2, 702023},
                                         VersionCase{"LocalVersion2", false, 2, std::nullopt},
                                         VersionCase{"LocalVersion3", false, 3, std::nullopt}),
                         [](const auto& info) { return info.param.label; });

// The version is checked together with the remote flag: version 2 is refused with 702023 for a
// cloud locker and accepted for a local one. The refusal comes before any request, so no half-made
// locker stays behind in the service.
TEST_P(LockerCreateVersions, OnlyCloudLockersNeedVersion3) {
    const auto& row = GetParam();
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto before = owner.user.requestCount();
    const auto created = owner.core->lockerCreate("Versioned", row.version, row.remote, 1);
    if (row.code) {
        EXPECT_FALSE(created.locker.has_value());
        ASSERT_TRUE(created.error.has_value());
        // Only the code is compared here; the rows carry no message text.
        EXPECT_EQ(created.error->code, *row.code);
        EXPECT_EQ(owner.user.requestCount(), before) << "an item was created";
    } else {
        createdId(created);
        ASSERT_TRUE(created.locker.has_value());
        EXPECT_FALSE(created.locker->properties.remoteLocker);
        // A local locker has its folder item alone.
        EXPECT_EQ(owner.user.requests(before), (std::vector<std::string>{kPost, kGet}));
    }
}

// Unlike lockerCreate, which picks a new id, this call must take the id and the keys over
// unchanged, since a locker with other keys could not open data sealed with the given ones.
TEST(LockerCreateFromProperties, KeepsTheGivenIdAndKeys) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto given = validProperties("Given");
    const auto created = owner.core->lockerCreateFromProperties(given);
    EXPECT_EQ(createdId(created), given.itemId);
    ASSERT_TRUE(created.locker.has_value());
    const auto& properties = created.locker->properties;
    // ranges::equal compares length as well as content, so a truncated key would not pass.
    EXPECT_TRUE(std::ranges::equal(properties.volumeKey.bytes(), given.volumeKey.bytes()));
    EXPECT_TRUE(std::ranges::equal(properties.containerSingingSecretKey.bytes(),
                                   given.containerSingingSecretKey.bytes()));
}

struct PropertiesCase {
    const char* label;
    // Applied to an otherwise valid set from validProperties, so the changed fields are the only
    // possible reason for the refusal.
    std::function<void(cxcore::LockerProperties&)> change;
    std::int32_t code;
    std::string message;
};

void PrintTo(const PropertiesCase& row, std::ostream* out) {
    *out << row.label;
}

class LockerCreateFromBadProperties : public testing::TestWithParam<PropertiesCase> {};

// A missing name and an empty one get the same error. The wording is "can't be empty", while
// lockerCreate says "cannot be empty" under the same code 702030, so the two texts must not be
// merged by accident.
INSTANTIATE_TEST_SUITE_P(
    Refusals, LockerCreateFromBadProperties,
    testing::Values(PropertiesCase{"NoName", [](auto& p) { p.name.reset(); }, 702030,
                                   coreError(2030, "Locker name can't be empty")},
                    PropertiesCase{"EmptyName", [](auto& p) { p.name = ""; }, 702030,
                                   coreError(2030, "Locker name can't be empty")},
                    PropertiesCase{"ShortVolumeKey",
                                   [](auto& p) {
                                       // One byte short of the 32 that validProperties gives. The
                                       // row after it uses 33, so together they pin the length
                                       // from both sides.
                                       p.volumeKey =
                                           cxcore::SecretBytes(std::vector<std::uint8_t>(31, 1));
                                   },
                                   702044, coreError(2044, "Invalid volume key format")},
                    // The volume key is checked before the name.
                    PropertiesCase{"BothVolumeKeyFirst",
                                   [](auto& p) {
                                       // With the name gone too, a name check that ran first would
                                       // answer 702030 instead of 702044.
                                       p.name.reset();
                                       p.volumeKey =
                                           cxcore::SecretBytes(std::vector<std::uint8_t>(33, 1));
                                   },
                                   702044, coreError(2044, "Invalid volume key format")}),
    [](const auto& info) { return info.param.label; });

// The set is valid until row.change runs, and the request count is taken after the sign-in. An
// equal count at the end means the properties are judged before anything is sent.
TEST_P(LockerCreateFromBadProperties, NothingIsCreated) {
    const auto& row = GetParam();
    FacadeUser owner;
    owner.signInWithIdentity();
    auto properties = validProperties("Bad");
    row.change(properties);
    const auto before = owner.user.requestCount();
    const auto created = owner.core->lockerCreateFromProperties(properties);
    EXPECT_FALSE(created.locker.has_value());
    expectError(created.error, row.code, row.message);
    EXPECT_EQ(owner.user.requestCount(), before);
}

// The ids are parsed into LockerID and sorted by its own comparison, and the list must follow that
// order and not the order of creation. Four lockers have 24 possible orders, so a list in creation
// order would rarely match by luck.
TEST(LockerList, OrderedByIdBytes) {
    FacadeUser owner;
    owner.signInWithIdentity();
    std::vector<cxuuid::LockerID> ids;
    for (const auto* name : {"One", "Two", "Three", "Four"}) {
        ids.push_back(
            cxuuid::LockerID::fromString(createdId(owner.core->lockerCreate(name, 3, false, 1))));
    }
    std::ranges::sort(ids);
    const auto list = owner.core->lockerList();
    ASSERT_FALSE(list.error.has_value()) << list.error->message;
    // The size has to be asserted before the loop, which indexes list.lockers by positions of ids.
    ASSERT_EQ(list.lockers.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(list.lockers[i].properties.itemId, ids[i].toString());
        EXPECT_EQ(list.lockers[i].role, ShareRole::owner);
    }
}

TEST(LockerList, AFailureDropsEveryLocker) {
    FacadeUser owner;
    owner.signInWithIdentity();
    createdId(owner.core->lockerCreate("Kept", 3, false, 1));
    // Armed only after the locker exists, because creating one sends a GET as well and would run
    // into the fault.
    owner.user.fault({{"method", "GET"}, {"path", kItems}, {"status", 500}});
    const auto list = owner.core->lockerList();
    EXPECT_TRUE(list.lockers.empty());
    ASSERT_TRUE(list.error.has_value());
    // The HTTP status is carried in the code: 504000 + 500 gives 504500, just as a 503 gives
    // 504503 in the delete test below.
    EXPECT_EQ(list.error->code, 504500);
}

// The order matters: read the locker, mark it as deleted with the PUT, delete the tree item, then
// the stored objects, and the folder item last. As the folder item outlives the other steps, a
// removal that breaks off still leaves a locker that can be listed and deleted again.
TEST(LockerDelete, CloudLockerInOrder) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Gone", 3, true, 1));
    const auto before = owner.user.requestCount();
    EXPECT_FALSE(owner.core->lockerDelete(id).has_value());
    EXPECT_EQ(owner.user.requests(before),
              (std::vector<std::string>{kGet, kPut, kDelete, kDeleteObjects, kDelete}));
    EXPECT_TRUE(owner.core->lockerList().lockers.empty());
}

// The mark is written for a local locker as well; only the two middle steps of the cloud removal
// drop out.
TEST(LockerDelete, LocalLockerHasNoTreeOrObjects) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Local", 3, false, 1));
    const auto before = owner.user.requestCount();
    EXPECT_FALSE(owner.core->lockerDelete(id).has_value());
    EXPECT_EQ(owner.user.requests(before), (std::vector<std::string>{kGet, kPut, kDelete}));
    EXPECT_TRUE(owner.core->lockerList().lockers.empty());
}

// A removal that failed after the mark is repeated without writing the mark again.
TEST(LockerDelete, AlreadyMarkedLockerSendsNoPut) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Stuck", 3, true, 1));
    // The first DELETE on the items is the tree item and goes through; the second is the folder
    // item and gets the 503. That stops the removal at its last step, with the mark written and
    // the tree gone.
    owner.user.fault({{"method", "DELETE"}, {"path", kItems}, {"attempts", {2}}, {"status", 503}});
    const auto failed = owner.core->lockerDelete(id);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->code, 504503);
    const auto list = owner.core->lockerList();
    ASSERT_EQ(list.lockers.size(), 1u);
    // A marked locker is still listed, with deleted set, so callers of lockerList have to look at
    // that flag.
    EXPECT_TRUE(list.lockers[0].properties.deleted);

    const auto before = owner.user.requestCount();
    EXPECT_FALSE(owner.core->lockerDelete(id).has_value());
    // The tree item went with the first attempt.
    EXPECT_EQ(owner.user.requests(before),
              (std::vector<std::string>{kGet, kDeleteObjects, kDelete}));
    EXPECT_TRUE(owner.core->lockerList().lockers.empty());
}

// The user has a session and an identity and the id is well formed, so the lookup is the first
// thing that can fail. The message repeats the id asked for.
TEST(LockerDelete, UnknownLockerIsReported) {
    FacadeUser owner;
    owner.signInWithIdentity();
    expectError(owner.core->lockerDelete(kSomeId), 702002,
                coreError(2002, "Locker with id: " + kSomeId + " not found"));
}

TEST(LockerRename, RenamesAndLogsItsLine) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Before", 3, true, 1));
    // Opened after the create call, so the capture starts with the rename.
    cxtest::LogCapture log({"client"});
    EXPECT_FALSE(owner.core->lockerRename(id, "After").has_value());
    const auto list = owner.core->lockerList();
    ASSERT_EQ(list.lockers.size(), 1u);
    EXPECT_EQ(list.lockers[0].properties.name, "After");
    // Rename has its own error for an empty name, 701007, which differs from the 702030 of the
    // create calls.
    expectError(owner.core->lockerRename(id, ""), 701007, coreError(1007, "Locker must have name"));
    EXPECT_NE(log.text().find("Renaming locker with id '" + id + "' to 'After'"),
              std::string::npos);
}

// Both log their line before the checks that then fail them.
TEST(LockerDeleteAndRename, LogBeforeTheIdentityCheck) {
    FacadeUser owner;
    ASSERT_FALSE(owner.signIn().has_value());
    // A found line therefore says only that the operation was asked for, not that it was carried
    // out: both calls below fail and still leave theirs.
    cxtest::LogCapture log({"client"});
    expectError(owner.core->lockerDelete(kSomeId), 701006, kIdentityError);
    expectError(owner.core->lockerRename(kSomeId, "New"), 701006, kIdentityError);
    const auto text = log.text();
    EXPECT_NE(text.find("Removing locker with id '" + kSomeId + "'"), std::string::npos);
    EXPECT_NE(text.find("Renaming locker with id '" + kSomeId + "' to 'New'"), std::string::npos);
}

struct RoleCase {
    const char* label;
    ShareRole role;
    bool rename;  // else delete
    // Empty when the role allows the operation. Otherwise it is the text alone; the code is 702036
    // for each refusal.
    std::optional<std::string> refusal;
};

void PrintTo(const RoleCase& row, std::ostream* out) {
    *out << row.label;
}

class SharedLocker : public testing::TestWithParam<RoleCase> {};

INSTANTIATE_TEST_SUITE_P(
    Roles, SharedLocker,
    testing::Values(
        RoleCase{"UserMayNotDelete", ShareRole::user, false,
                 "No permission to perform locker remove. Required permission: owner. Actual "
                 "permission: user"},
        RoleCase{"ReadOnlyMayNotDelete", ShareRole::readonly, false,
                 "No permission to perform locker remove. Required permission: owner. Actual "
                 "permission: readonly"},
        RoleCase{"UserMayRename", ShareRole::user, true, std::nullopt},
        RoleCase{"ReadOnlyMayNotRename", ShareRole::readonly, true,
                 "No permission to perform locker rename. Required permission: owner, user. "
                 "Actual permission: readonly"}),
    [](const auto& info) { return info.param.label; });

// The owner creates and shares the locker, the member acts on it through a core of its own, and
// the owner's core then shows what was really stored.
TEST_P(SharedLocker, RoleDecides) {
    const auto& row = GetParam();
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Shared", 3, true, 1));
    FacadeUser member;
    owner.user.share(member.user, cxuuid::LockerID::fromString(id), row.role);
    member.signInWithIdentity();

    const auto listed = member.core->lockerList();
    // The size can be wrong without an error being set, so the message tests the optional before
    // it reads it.
    ASSERT_EQ(listed.lockers.size(), 1u) << (listed.error ? listed.error->message : "");
    EXPECT_EQ(listed.lockers[0].role, row.role);

    const auto before = member.user.requestCount();
    const auto result =
        row.rename ? member.core->lockerRename(id, "Renamed") : member.core->lockerDelete(id);
    if (row.refusal) {
        expectError(result, 702036, coreError(2036, *row.refusal));
        // The read alone, nothing written.
        EXPECT_EQ(member.user.requests(before), (std::vector<std::string>{kGet}));
    } else {
        EXPECT_FALSE(result.has_value()) << result->message;
    }
    const auto after = owner.core->lockerList();
    ASSERT_EQ(after.lockers.size(), 1u);
    // This check and the size above it assume that the locker survives. The rows that delete are
    // refused ones; a row with a permitted delete would need other expectations here.
    EXPECT_EQ(after.lockers[0].properties.name, row.refusal ? "Shared" : "Renamed");
}

// Answers are matched to questions by position, so the order of the ids given must be kept in the
// result.
TEST(AreLockersRemote, AnswersInOrder) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto cloud = createdId(owner.core->lockerCreate("Cloud", 3, true, 1));
    const auto local = createdId(owner.core->lockerCreate("Local", 3, false, 1));
    const auto answer = owner.core->areLockersRemote({cloud, local});
    ASSERT_FALSE(answer.error.has_value()) << answer.error->message;
    ASSERT_EQ(answer.lockers.size(), 2u);
    EXPECT_EQ(answer.lockers[0].lockerId, cloud);
    EXPECT_TRUE(answer.lockers[0].remote);
    EXPECT_EQ(answer.lockers[1].lockerId, local);
    EXPECT_FALSE(answer.lockers[1].remote);
    EXPECT_FALSE(answer.lockers[1].error.has_value());

    // An empty question is valid: it gives an empty answer and no error.
    const auto none = owner.core->areLockersRemote({});
    EXPECT_TRUE(none.lockers.empty());
    EXPECT_FALSE(none.error.has_value());
}

// A bad id ends the check: nothing gathered is returned and the good id after it is not asked.
TEST(AreLockersRemote, BadIdBeforeAGoodOne) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto cloud = createdId(owner.core->lockerCreate("Cloud", 3, true, 1));
    const auto before = owner.user.requestCount();
    // The ids are parsed one at a time, not all up front. The first is asked for, the second stops
    // the loop, and so exactly one request is seen and its answer is dropped.
    const auto answer = owner.core->areLockersRemote({cloud, "not-an-id", cloud});
    EXPECT_TRUE(answer.lockers.empty());
    ASSERT_TRUE(answer.error.has_value());
    // Integer division leaves the leading digit of the six-digit code: 600000 / 100000 is 6.
    EXPECT_EQ(answer.error->code / 100000, 6);  // the identifier parser's category
    EXPECT_EQ(owner.user.requests(before), (std::vector<std::string>{"GET /v1/uploaded-objects"}));
}

// Here the id is parsed before anything is sent, so the request count stays the same across both
// calls, and both must report the same code.
TEST(LockerDeleteAndRename, BadIdIsTheParsersError) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto before = owner.user.requestCount();
    const auto deleted = owner.core->lockerDelete("not-an-id");
    const auto renamed = owner.core->lockerRename("not-an-id", "Name");
    ASSERT_TRUE(deleted.has_value());
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(deleted->code / 100000, 6);
    EXPECT_EQ(renamed->code, deleted->code);
    EXPECT_EQ(owner.user.requestCount(), before);
}

}  // namespace
