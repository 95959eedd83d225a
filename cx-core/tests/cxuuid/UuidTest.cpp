#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <unordered_set>

#include "cxuuid/Uuid.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"

namespace {

using cxuuid::Uuid;
using cxuuid::UuidException;

const Uuid kSequence{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                     0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

TEST(Uuid, TextFormIsLowerCaseEightFourFourFourTwelve) {
    EXPECT_EQ(cxuuid::toString(Uuid{}), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(cxuuid::toString(kSequence), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(Uuid, ParsingRoundTripsAndAcceptsUpperCase) {
    EXPECT_EQ(cxuuid::fromString("00112233-4455-6677-8899-aabbccddeeff"), kSequence);
    EXPECT_EQ(cxuuid::fromString("00112233-4455-6677-8899-AABBCCDDEEFF"), kSequence);
    for (int i = 0; i < 20; ++i) {
        const Uuid random = cxuuid::makeUuidV4();
        EXPECT_EQ(cxuuid::fromString(cxuuid::toString(random)), random);
    }
    // Only the count of dashes matters, not where they stand.
    EXPECT_EQ(cxuuid::fromString("0011223344556677-8899-aabbcc-ddee-ff"), kSequence);
}

struct RejectCase {
    std::string text;
    UuidException::ErrorCodes code;
    std::string message;
};

class UuidRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(UuidRejects, NameTheFault) {
    const auto& c = GetParam();
    EXPECT_CX_THROW(cxuuid::fromString(c.text), UuidException, c.code, c.message);
    try {
        cxuuid::fromString(c.text);
    } catch (const UuidException& e) {
        EXPECT_EQ(e.errorCode(), 600000u + c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UuidRejects,
    testing::Values(
        RejectCase{"00112233-4455-6677-8899-aabbccddeef", UuidException::InvalidLength,
                   "Invalid length of uuid string. Required length: 36, string length: 35"},
        RejectCase{"00112233-4455-6677-8899-aabbccddeeff0", UuidException::InvalidLength,
                   "Invalid length of uuid string. Required length: 36, string length: 37"},
        RejectCase{"", UuidException::InvalidLength,
                   "Invalid length of uuid string. Required length: 36, string length: 0"},
        RejectCase{"00112233-4455-6677-8899-aabbccdd-eff", UuidException::InvalidFormat,
                   "Invalid format of uuid string. Not enough dashes. Required: 4, given: 5"},
        RejectCase{"00112233-4455-6677-88990aabbccddeeff", UuidException::InvalidFormat,
                   "Invalid format of uuid string. Not enough dashes. Required: 4, given: 3"},
        RejectCase{"0000000g-0000-0000-0000-000000000000", UuidException::InvalidByte,
                   "Invalid byte in string g"},
        RejectCase{"{0000000-0000-0000-0000-000000000000", UuidException::InvalidByte,
                   "Invalid byte in string {"}));

TEST(Uuid, BadTextIsNeverLogged) {
    cxtest::LogCapture log;
    EXPECT_THROW(cxuuid::fromString("nope"), UuidException);
    EXPECT_EQ(log.text().find("Invalid length"), std::string::npos);
}

TEST(Uuid, RandomOnesCarryVersionFourAndTheVariant) {
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<Uuid> seen;
    for (int i = 0; i < 200; ++i) {
        const Uuid u = cxuuid::makeUuidV4();
        EXPECT_TRUE(std::regex_match(cxuuid::toString(u), shape)) << cxuuid::toString(u);
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, NameBasedOnesAreStableAndCarryVersionThree) {
    // The DNS namespace of RFC 4122, appendix C; "www.example.com" gives the published
    // version-3 value 5df41881-3aed-3515-88a7-2f4a814cf09e.
    const Uuid dns = cxuuid::fromString("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    const Uuid a = cxuuid::createUuidV3(dns, "www.example.com");
    EXPECT_EQ(cxuuid::toString(a), "5df41881-3aed-3515-88a7-2f4a814cf09e");
    EXPECT_EQ(cxuuid::createUuidV3(dns, "www.example.com"), a);
    EXPECT_NE(cxuuid::createUuidV3(dns, "www.example.org"), a);
    EXPECT_EQ(cxuuid::toString(cxuuid::createUuidV3(kSequence, "/legacy/path"))[14], '3');
}

TEST(Uuid, IdentifierKindsCompareByUnsignedBytes) {
    const cxuuid::LockerID low(cxuuid::fromString("7fffffff-0000-0000-0000-000000000000"));
    const cxuuid::LockerID high(cxuuid::fromString("80000000-0000-0000-0000-000000000000"));
    EXPECT_LT(low, high);
    EXPECT_EQ(low, cxuuid::LockerID::fromString(low.toString()));
    std::map<cxuuid::NodeID, int> ordered{{cxuuid::NodeID(kSequence), 1}, {cxuuid::NodeID(), 0}};
    EXPECT_EQ(ordered.begin()->second, 0);
    std::unordered_set<cxuuid::CloudFileID> hashed{cxuuid::CloudFileID(kSequence),
                                                   cxuuid::CloudFileID(kSequence)};
    EXPECT_EQ(hashed.size(), 1u);
    static_assert(!std::is_convertible_v<cxuuid::LockerID, cxuuid::NodeID>);
}

}  // namespace
