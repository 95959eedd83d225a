/*
 * Checks the conversions between the interface's CX records and the core's records: dates,
 * enumerations, optional fields, text, lists, and the larger item, locker, organisation and sync
 * records. A test builds a value on one side, converts it and compares the result with literal
 * numbers or bytes; several then convert back, to show that nothing is lost or normalised on the
 * way. Malformed input is part of the contract here: undeclared enumeration values and keys of a
 * wrong length have to pass through unchanged. The last test covers the wrapper that turns a
 * standard exception into the interface's own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cxbridge/B2bDataBridge.h"
#include "cxbridge/Convert.h"
#include "cxbridge/ExceptionTranslation.h"
#include "cxbridge/LockerRecordsBridge.h"
#include "cxbridge/SyncRecordsBridge.h"

namespace {

using bridge::convert;
using Bytes = std::vector<std::uint8_t>;

// The date's own duration counts seconds in a double, so a case can state a fraction of a second
// directly.
CXDate seconds(double value) {
    return CXDate(std::chrono::duration<double>(value));
}

// Dates: seconds with a fraction times 1,000,000, truncated toward zero.
struct DateCase {
    // Serves twice: as the suffix of the generated test name, which GoogleTest limits to letters,
    // digits and underscores, and as the text printed for the parameter.
    const char* name;
    double seconds;
    std::int64_t microseconds;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct, pointer included.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.name;
}

class DateConversion : public testing::TestWithParam<DateCase> {};

TEST_P(DateConversion, TruncatesTowardZero) {
    const auto& c = GetParam();
    // Traced for -1.9e-6: times 1,000,000 gives about -1.9, which truncates to -1. Rounding down
    // would give -2, and rounding to nearest would turn the positive twin into 2 instead of 1.
    EXPECT_EQ(convert(seconds(c.seconds)).time_since_epoch().count(), c.microseconds);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DateConversion,
                         testing::Values(DateCase{"Epoch", 0.0, 0},
                                         DateCase{"OneAndAHalfSeconds", 1.5, 1'500'000},
                                         DateCase{"JustAfterEpoch", 1.9e-6, 1},
                                         DateCase{"JustBeforeEpoch", -1.9e-6, -1},
                                         DateCase{"BeforeEpoch", -2.5, -2'500'000},
                                         DateCase{"WholeSeconds", 1.7e9, 1'700'000'000'000'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateConversion, WholeSecondsSurviveBothWays) {
    // A double holds 1.7e9 seconds exactly, and the 1.7e15 microseconds stay below 2^53, about
    // 9.0e15. That is why both directions can be compared for exact equality, without a tolerance.
    const cxcore::TimePoint time(std::chrono::seconds(1'700'000'000));
    EXPECT_EQ(convert(time).time_since_epoch().count(), 1.7e9);
    EXPECT_EQ(convert(convert(time)), time);
}

// Enumerations: the low 32 bits in, sign extension out, no range check.
struct EnumCase {
    const char* name;
    // Kept as 64 bits, the width on the interface side, so that a case can carry bits which the
    // core's 32-bit value has no room for.
    std::int64_t interfaceValue;
    std::int32_t coreValue;
    // Differs from interfaceValue where the high half was lost: a round trip is exact only for
    // values that fit in a signed 32-bit integer.
    std::int64_t back;
};

void PrintTo(const EnumCase& c, std::ostream* out) {
    *out << c.name;
}

class EnumConversion : public testing::TestWithParam<EnumCase> {};

TEST_P(EnumConversion, PassesValuesThroughUnchecked) {
    const auto& c = GetParam();
    const auto core = convert(static_cast<CXShareRole>(c.interfaceValue));
    // Fixes the overload that was chosen: the result has to be the core's enumeration. The const
    // comes from the declaration of the variable above, not from the conversion.
    static_assert(std::is_same_v<decltype(core), const cxcore::ShareRole>);
    EXPECT_EQ(static_cast<std::int32_t>(core), c.coreValue);
    // The way back widens a signed value, so -2 returns as -2 and not as 4294967294.
    EXPECT_EQ(static_cast<std::int64_t>(convert(core)), c.back);
}

// Worked values: 2^32 + 3 has the low half 3, so it becomes the declared-looking 3. 0xfffffffe has
// a clear sign bit in 64 bits but a set one in 32, so it becomes -2 and stays negative on the way
// back.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EnumConversion,
    testing::Values(EnumCase{"Declared", 2, 2, 2}, EnumCase{"Undeclared", 7, 7, 7},
                    EnumCase{"Negative", -1, -1, -1},
                    EnumCase{"HighBitsDropped", (std::int64_t{1} << 32) + 3, 3, 3},
                    EnumCase{"LowHalfNegative", 0xffff'fffeLL, -2, -2}),
    [](const auto& info) { return std::string(info.param.name); });

// Presence and content are separate facts. A conversion that tested for an empty string, a zero or
// an empty byte list instead of has_value would merge "set to nothing" with "not set" and fail
// here.
TEST(FieldKinds, OptionalsStayPresentWhenEmptyOrZero) {
    EXPECT_EQ(convert(std::optional<std::string>("")), std::optional<std::string>(""));
    EXPECT_EQ(convert(std::optional<std::int64_t>(0)), std::optional<std::int64_t>(0));
    EXPECT_EQ(convert(std::optional<Bytes>(Bytes{})), std::optional<Bytes>(Bytes{}));
    EXPECT_EQ(convert(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(convert(std::optional<Bytes>()), std::nullopt);
}

TEST(FieldKinds, TextKeepsItsUtf8Bytes) {
    const std::string accented = "\xc3\xa9";  // é
    // The size counts bytes, not characters: the one letter takes two bytes in UTF-8.
    EXPECT_EQ(convert(accented).size(), 2u);
    EXPECT_EQ(convert(convert(accented)), accented);
}

TEST(FieldKinds, ListsKeepLengthOrderAndDuplicates) {
    // The first and last entries are equal and the codes are out of order, so both a sort and a
    // removal of duplicates would show.
    const std::vector<CXErrorInfo> errors{{3, "c"}, {1, "a"}, {3, "c"}};
    const auto core = convert(errors);
    ASSERT_EQ(core.size(), 3u);
    EXPECT_EQ(core[0].code, 3);
    EXPECT_EQ(core[1].message, "a");
    EXPECT_EQ(core[2].code, 3);
    EXPECT_TRUE(convert(std::vector<cxcore::ErrorInfo>{}).empty());
}

// Only the user id varies between callers. The remaining arguments hold the edge cases the tests
// rely on: two roles in a fixed order, several absent optionals, and a public key that is present
// but empty.
CXItemKey itemKey(std::optional<std::int64_t> userId) {
    return CXItemKey(std::nullopt, "active", "identity", "sharer@example.com", std::nullopt,
                     "sharer", Bytes{1, 2}, "accepted", Bytes(64, 7), Bytes(64, 8), "dek", "1.0.0",
                     "2024-01-01", std::nullopt, {CXShareRole::user, CXShareRole::readonly},
                     std::nullopt, Bytes{}, 42, userId, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt);
}

// Varies the item's own key and its list of other keys independently, because the two must convert
// without influencing each other. Both are taken by value and moved into the record.
CXLockerItem lockerItem(std::optional<CXItemKey> own, std::vector<CXItemKey> keys) {
    return CXLockerItem("item", Bytes{9}, Bytes(32, 1), Bytes(64, 2), Bytes(64, 3), "dek", "1.2.3",
                        "v", "updated", std::nullopt, "used", std::move(own), std::move(keys), {},
                        "editor", std::nullopt, "s1", Bytes{}, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt);
}

TEST(ItemRecords, UserIdAbsentOrZeroAndRolesAsNumbers) {
    const auto absent = bridge::ItemKey::toCore(itemKey(std::nullopt));
    EXPECT_FALSE(absent.userId.has_value());
    EXPECT_FALSE(bridge::ItemKey::fromCore(absent).userId.has_value());
    const auto zero = bridge::ItemKey::toCore(itemKey(0));
    // An id of 0 is a real value; it must not be read as the absent id checked just above.
    EXPECT_EQ(zero.userId, std::optional<std::int64_t>(0));
    EXPECT_EQ(bridge::ItemKey::fromCore(zero).userId, std::optional<std::int64_t>(0));
    ASSERT_EQ(zero.itemAcls.size(), 2u);
    // The order given was user, then readonly, so the numbers 1 and 2 fix both the order and the
    // values of the two roles.
    EXPECT_EQ(static_cast<int>(zero.itemAcls[0]), 1);
    EXPECT_EQ(static_cast<int>(zero.itemAcls[1]), 2);
    // A present, empty public key is not the same as none.
    EXPECT_EQ(zero.publicKey, std::optional<Bytes>(Bytes{}));
}

TEST(ItemRecords, NoOwnKeyWhileOtherKeysStay) {
    const auto core =
        bridge::LockerItem::toCore(lockerItem(std::nullopt, {itemKey(1), itemKey(2)}));
    EXPECT_FALSE(core.itemKey.has_value());
    ASSERT_EQ(core.keys.size(), 2u);
    // The second key keeps its place: ids 1 and 2 went in, so index 1 holds 2.
    EXPECT_EQ(core.keys[1].userId, std::optional<std::int64_t>(2));
    EXPECT_TRUE(core.pendingShares.empty());
    const auto back = bridge::LockerItem::fromCore(core);
    EXPECT_FALSE(back.itemKey.has_value());
    EXPECT_EQ(back.keys.size(), 2u);
    EXPECT_EQ(back.secretPublicKey, std::optional<Bytes>(Bytes{}));
    EXPECT_EQ(back.encryptedSecretKey, std::nullopt);
}

TEST(LockerRecords, SecretsAndShortKeysConvertUnchanged) {
    // One byte short of the 32 bytes given to the encryption key below. It has to arrive as 31
    // bytes, neither padded nor refused.
    const Bytes volumeKey(31, 0x5a);
    const CXLockerProperties properties(std::nullopt, "id", 3, true, false,
                                        CXSecretBytes(Bytes(32, 1)), CXSecretBytes(Bytes(64, 2)),
                                        CXSecretBytes(volumeKey), 1);
    const CXLockerInfo info(properties, lockerItem(itemKey(5), {}), CXShareRole::readonly);
    const auto core = bridge::LockerInfo::toCore(info);
    EXPECT_FALSE(core.properties.name.has_value());
    EXPECT_EQ(
        Bytes(core.properties.volumeKey.bytes().begin(), core.properties.volumeKey.bytes().end()),
        volumeKey);
    EXPECT_EQ(core.properties.containerSingingSecretKey.size(), 64u);
    EXPECT_TRUE(core.properties.remoteLocker);
    EXPECT_EQ(static_cast<int>(bridge::LockerInfo::fromCore(core).role), 2);
}

TEST(LockerRecords, OrganisationKeysOfAWrongLengthConvertUnchanged) {
    const CXB2bData keys("org", Bytes(31, 1), Bytes(32, 2), "root", Bytes(32, 3),
                         CXSecretBytes(Bytes(64, 4)), Bytes(32, 5), CXSecretBytes(Bytes(64, 6)));
    const auto core = bridge::B2bData::toCore(keys);
    EXPECT_EQ(core.organizationPublicKey, Bytes(31, 1));
    // Index 63 is the last of the 64 bytes, so reading it as 6 shows the far end of the key was
    // copied, and from the right field: the other private key is filled with 4.
    EXPECT_EQ(core.rootFolderSecretPrivateKey.bytes()[63], 6);
    EXPECT_EQ(bridge::B2bData::fromCore(core).rootFolderId, "root");
}

TEST(SyncRecords, FileInfoRoundTripAndLoadEntryAlwaysCarriesItsError) {
    const cxcore::LockerFileInfo file(
        "/a", 12, cxcore::TimePoint(std::chrono::seconds(1'700'000'000)), cxcore::FileType::file,
        10, false, true, cxcore::VexoPinState::unpinned, cxcore::VexoId("l", "n"), std::nullopt);
    const auto interface = bridge::LockerFileInfo::fromCore(file);
    EXPECT_EQ(interface.modTime.time_since_epoch().count(), 1.7e9);
    EXPECT_EQ(interface.type, CXFileType::file);
    EXPECT_EQ(interface.pinState, CXVexoPinState::unpinned);
    ASSERT_TRUE(interface.vexoId.has_value());
    EXPECT_EQ(interface.vexoId->nodeId, "n");
    EXPECT_EQ(bridge::LockerFileInfo::toCore(interface).modTime, file.modTime);

    // The error of a load entry is not optional, so code 0 with an empty message still has to come
    // out as an error record and not be taken for "no error".
    const cxcore::SyncResultWithLoad result(
        cxcore::SyncResult({}, true, "etag", false, std::nullopt), {"a"},
        {cxcore::LoadEntry("b", cxcore::ErrorInfo(0, ""))}, {}, {});
    const auto back = bridge::SyncResultWithLoad::fromCore(result);
    EXPECT_EQ(back.syncResult.treeEtag, "etag");
    ASSERT_EQ(back.onloadIgnored.size(), 1u);
    EXPECT_EQ(back.onloadIgnored[0].error.code, 0);
    EXPECT_TRUE(back.offloadSuccessful.empty());
}

TEST(ExceptionTranslation, AStandardExceptionLeavesAsTheInterfaceException) {
    try {
        // The return type is written out because a body that only throws would be deduced as void;
        // with int this covers the path of a callable that returns a value.
        bridge::translateExceptions([]() -> int { throw std::length_error("vector too long"); });
        FAIL() << "nothing raised";
    } catch (const CXInterfaceException& e) {
        EXPECT_EQ(e.name(), "vector too long");
        EXPECT_EQ(e.reason(), "vector too long");
    }
    // Without an exception the callable's result comes back unchanged.
    EXPECT_EQ(bridge::translateExceptions([] { return 5; }), 5);
}

}  // namespace
