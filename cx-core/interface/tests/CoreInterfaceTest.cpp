// The interface object over a fake facade: how it is obtained, what reaches the core, what
// comes back, and what leaves as an exception.
#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <stdexcept>

#include "cxbridge/CxcoreInterfaceBridge.h"
#include "cxbridge/SecretVector.h"
#include "support/FakeCore.h"

namespace {

using interfacetest::FakeCore;
using Bytes = std::vector<std::uint8_t>;

// GoogleTest builds a new fixture for each test, and for each parameter of a parameterised one, so
// the fake's list of calls starts empty. The core is declared before the interface because members
// are initialised in that order and wrap needs the finished core.
class CoreInterface : public testing::Test {
protected:
    // The fixture keeps its own reference, so the fake and its recorded calls outlive a released
    // interface object.
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    std::shared_ptr<CXCxcoreInterface> interface = bridge::CxcoreInterface::wrap(core);
};

TEST_F(CoreInterface, WrappingTheSameCoreTwiceGivesOneObject) {
    // Compares pointers, not contents: while the first object lives, wrapping the same core has to
    // return that very object.
    EXPECT_EQ(bridge::CxcoreInterface::wrap(core), interface);
    const auto other = bridge::CxcoreInterface::wrap(std::make_shared<FakeCore>());
    EXPECT_NE(other, interface);
}

TEST_F(CoreInterface, ReleasedAndWrappedAgainIsANewObjectOverTheSameCore) {
    // A weak reference observes the object without keeping it alive; a second shared one would
    // stop the reset below from destroying it.
    const std::weak_ptr<CXCxcoreInterface> first = interface;
    // Counted before the reset and compared as a difference, so the test does not depend on what
    // else the cache holds.
    const auto entries = bridge::CxcoreInterface::cache()->size();
    interface.reset();
    EXPECT_TRUE(first.expired());
    // The entry has to go when the object dies, not at the next wrap. A leftover entry would leave
    // the count unchanged.
    EXPECT_EQ(bridge::CxcoreInterface::cache()->size(), entries - 1);
    const auto again = bridge::CxcoreInterface::wrap(core);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->destroy().has_value());
    // The call arriving at the original fake shows that the new object stands over the same core.
    EXPECT_EQ(core->lastCall().operation, "destroy");
}

TEST_F(CoreInterface, NoCoreGivesNoObject) {
    EXPECT_EQ(bridge::CxcoreInterface::wrap(nullptr), nullptr);
}

// Environment types: 0 production, any other value staging; a value beyond 32 bits must not
// turn into production by losing its high bits.
struct EnvironmentCase {
    std::int64_t given;
    std::int64_t atCore;
};

class Environment : public CoreInterface, public testing::WithParamInterface<EnvironmentCase> {};

// 2^32 and the smallest 64-bit number both have 32 zero bits at the low end, so plain narrowing
// would make them 0, production. They must arrive as 1 instead, while 7 and -1 fit in 32 bits and
// arrive as given.
INSTANTIATE_TEST_SUITE_P(
    Values, Environment,
    testing::Values(EnvironmentCase{0, 0}, EnvironmentCase{1, 1}, EnvironmentCase{7, 7},
                    EnvironmentCase{-1, -1}, EnvironmentCase{std::int64_t{1} << 32, 1},
                    EnvironmentCase{std::numeric_limits<std::int64_t>::min(), 1}));

TEST_P(Environment, ReachesTheCore) {
    const auto& c = GetParam();
    // The value is tried in each of the two positions with 0 in the other, so swapped arguments or
    // a conversion applied to only one of them would be noticed.
    EXPECT_FALSE(interface->createAccountSession("token", c.given, 0).has_value());
    EXPECT_EQ(core->lastCall().numbers, (std::vector<std::int64_t>{c.atCore, 0}));
    EXPECT_FALSE(interface->createAccountSession("token", 0, c.given).has_value());
    EXPECT_EQ(core->lastCall().numbers, (std::vector<std::int64_t>{0, c.atCore}));
}

// Pin states outside 0..2 never reach the core.
struct PinCase {
    std::int64_t value;
    bool accepted;
};

class PinState : public CoreInterface, public testing::WithParamInterface<PinCase> {};

// The range check has to look at all 64 bits: cut to 32, 2^32 + 1 would pass as 1 and 2^32 as 0,
// two accepted states.
INSTANTIATE_TEST_SUITE_P(Values, PinState,
                         testing::Values(PinCase{0, true}, PinCase{1, true}, PinCase{2, true},
                                         PinCase{3, false}, PinCase{7, false}, PinCase{-1, false},
                                         PinCase{(std::int64_t{1} << 32) + 1, false},
                                         PinCase{std::int64_t{1} << 32, false}));

TEST_P(PinState, OnlyTheThreeStatesReachTheCore) {
    const auto& c = GetParam();
    const auto result =
        interface->setPinState("locker", "/path", {"a", "b"}, static_cast<CXVexoPinState>(c.value));
    if (c.accepted) {
        EXPECT_FALSE(result.error.has_value());
        ASSERT_EQ(core->calls().size(), 1u);
        EXPECT_EQ(core->lastCall().numbers, std::vector<std::int64_t>{c.value});
        EXPECT_EQ(core->lastCall().lists.at(0), (std::vector<std::string>{"a", "b"}));
    } else {
        ASSERT_TRUE(result.error.has_value());
        // The code is the number in the message without its dash and leading zero: 07-01010
        // becomes 701010.
        EXPECT_EQ(result.error->code, 701010);
        EXPECT_EQ(result.error->message,
                  "Error 07-01010: Invalid format of pin state input. Reason: " +
                      std::to_string(c.value) + " is not 0, 1 or 2");
        EXPECT_TRUE(result.successful.empty());
        EXPECT_TRUE(result.ignored.empty());
        // The refusal happens before the core is asked: neither path is reported as successful or
        // ignored, and no call was recorded.
        EXPECT_TRUE(core->calls().empty());
    }
}

// The fake sorts the arguments of a call by kind into texts, bytes, numbers and lists, so order is
// checked within a kind. lastCall describes the latest call only, hence the checks directly after
// each one.
TEST_F(CoreInterface, ArgumentsReachTheCoreInOrder) {
    interface->createAccountSessionUrls("token", "https://cs/", "https://vaults/");
    EXPECT_EQ(core->lastCall().texts,
              (std::vector<std::string>{"token", "https://cs/", "https://vaults/"}));
    // Leaving out the last argument has to reach the core as an absent value, not as an empty
    // path.
    EXPECT_FALSE(core->lastCall().optionalText.has_value());
    interface->createAccountSessionUrls("token", "https://cs/", "https://vaults/", "/ca.pem");
    EXPECT_EQ(core->lastCall().texts,
              (std::vector<std::string>{"token", "https://cs/", "https://vaults/"}));
    EXPECT_EQ(core->lastCall().optionalText, "/ca.pem");

    interface->addIdentityB64("user", "key", "cHVi", CXSecretBytes::fromText("cHJpdg=="));
    EXPECT_EQ(core->lastCall().texts,
              (std::vector<std::string>{"user", "key", "cHVi", "cHJpdg=="}));

    interface->addIdentity("user", "key", Bytes{1, 2}, CXSecretBytes(Bytes{3}));
    // The fake records both byte arguments in one run: 1, 2 from the public part, then 3 from the
    // secret one.
    EXPECT_EQ(core->lastCall().bytes, (Bytes{1, 2, 3}));

    interface->lockerCreate("Name", 3, true, 1);
    EXPECT_EQ(core->lastCall().texts, std::vector<std::string>{"Name"});
    // Numbers and booleans share one list, so true appears as the middle 1.
    EXPECT_EQ(core->lastCall().numbers, (std::vector<std::int64_t>{3, 1, 1}));

    interface->lockerSyncLoad("id", "/l", nullptr, {"on1", "on2"}, {"off"});
    EXPECT_EQ(core->lastCall().lists,
              (std::vector<std::vector<std::string>>{{"on1", "on2"}, {"off"}}));

    interface->lockerListFiles("id", "/l", "sub/dir", false);
    EXPECT_EQ(core->lastCall().texts, (std::vector<std::string>{"id", "/l", "sub/dir"}));
    EXPECT_EQ(core->lastCall().numbers, std::vector<std::int64_t>{0});

    interface->listLocalFiles("/folder", -1);
    // A negative number passes through as it is; the bridge neither refuses nor clamps it.
    EXPECT_EQ(core->lastCall().numbers, std::vector<std::int64_t>{-1});

    interface->areLockersRemote({"b", "a", "b"});
    // Order and the repeated "b" are kept, so the core sees three ids, not two.
    EXPECT_EQ(core->lastCall().lists.at(0), (std::vector<std::string>{"b", "a", "b"}));
}

TEST_F(CoreInterface, NoLocalLockerPathStaysAbsentAndAnEmptyOneStaysPresent) {
    const CXSecretBytes pem(Bytes{'P', 'E', 'M'});
    interface->lockerMigrateV1("id", pem, "/dest", std::nullopt);
    EXPECT_FALSE(core->lastCall().optionalText.has_value());
    EXPECT_EQ(core->lastCall().bytes, (Bytes{'P', 'E', 'M'}));
    interface->lockerMigrateV1("id", pem, "/dest", std::string());
    ASSERT_TRUE(core->lastCall().optionalText.has_value());
    EXPECT_EQ(*core->lastCall().optionalText, "");
    // The caller's key is left as it was.
    EXPECT_EQ(pem.size(), 3u);
    // Size and content are both checked, since a key that was wiped in place would still have 3
    // bytes, but zeros.
    EXPECT_EQ(pem.bytes()[0], 'P');
}

TEST(SecretVector, WipeZeroesTheCopyAndNotTheOriginal) {
    const CXSecretBytes key(Bytes{9, 8, 7});
    bridge::SecretVector copy(key);
    EXPECT_EQ(copy.bytes(), (Bytes{9, 8, 7}));
    copy.wipe();
    // Wiping overwrites the bytes and keeps the length, so three zeros are expected rather than an
    // empty vector.
    EXPECT_EQ(copy.bytes(), (Bytes{0, 0, 0}));
    EXPECT_EQ(key.bytes()[0], 9);
}

TEST_F(CoreInterface, ResultsComeBackConverted) {
    // The status stays set in the fake until it is reset, which is why the quotas requested below
    // carry the same error.
    core->status = cxcore::ErrorInfo(701006, "Error 07-01006: Account is not initialized");
    const auto error = interface->updateToken("t");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, 701006);
    EXPECT_EQ(error->message, "Error 07-01006: Account is not initialized");

    const auto quotas = interface->getUserQuotas();
    // The test sets no quota numbers, so 1 and 3 are the fake's own; they differ so that exchanged
    // fields would show.
    EXPECT_EQ(quotas.freeBytes, 1);
    EXPECT_EQ(quotas.totalBytes, 3);
    ASSERT_TRUE(quotas.error.has_value());
    EXPECT_EQ(quotas.error->code, 701006);

    core->status.reset();
    // One file without an error and one with, and flags of opposite values, so a field copied from
    // its neighbour would be caught.
    core->syncResult = cxcore::SyncResult(
        {cxcore::FileInfo("a.txt", "id-a", cxcore::ActionType::AddLocalTask, std::nullopt),
         cxcore::FileInfo("b.txt", "id-b", cxcore::ActionType::RemoveLocalTask,
                          cxcore::ErrorInfo(5, "failed"))},
        false, "tag", true, std::nullopt);
    const auto synced = interface->lockerSyncLoad("id", "/l", nullptr, {"x"}, {});
    ASSERT_EQ(synced.syncResult.files.size(), 2u);
    EXPECT_EQ(synced.syncResult.files[0].path, "a.txt");
    EXPECT_EQ(synced.syncResult.files[0].action, CXActionType::AddLocalTask);
    ASSERT_TRUE(synced.syncResult.files[1].error.has_value());
    EXPECT_EQ(synced.syncResult.files[1].error->message, "failed");
    EXPECT_FALSE(synced.syncResult.syncCompleted);
    EXPECT_EQ(synced.syncResult.treeEtag, "tag");
    EXPECT_TRUE(synced.syncResult.iconsUpdated);
    EXPECT_EQ(synced.onloadSuccessful, std::vector<std::string>{"x"});
}

// Anything the conversions or the core throw leaves as the interface's exception, with the
// failure's text as name and reason.
TEST_F(CoreInterface, AnExceptionLeavesAsTheInterfaceException) {
    // The hook throws from inside the core call and stays in place until it is replaced, so one
    // assignment serves several calls.
    core->before = [] { throw std::runtime_error("conversion failed"); };
    try {
        interface->lockerList();
        FAIL() << "nothing raised";
    } catch (const CXInterfaceException& error) {
        EXPECT_EQ(error.name(), "conversion failed");
        EXPECT_EQ(error.reason(), "conversion failed");
    }
    // Only the type is checked for this one, because the text of bad_alloc differs between
    // standard libraries.
    core->before = [] { throw std::bad_alloc(); };
    EXPECT_THROW(interface->destroy(), CXInterfaceException);
    EXPECT_THROW(interface->lockerSyncNoLoad("id", "/l", nullptr), CXInterfaceException);
}

}  // namespace
