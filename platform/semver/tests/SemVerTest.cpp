/*
 * Checks the version parser against tables of accepted and refused texts, then the parts, the
 * written form and the ordering. Accepted texts must come back unchanged from text(), so a part
 * lost or altered in parsing shows up there.
 */
#include <gtest/gtest.h>

#include "semver/SemanticVersion.h"

namespace {

using semver::SemanticVersion;

class Parses : public testing::TestWithParam<const char*> {};

TEST_P(Parses, AndWritesTheSameText) {
    const auto version = SemanticVersion::parse(GetParam());
    ASSERT_TRUE(version) << GetParam();
    EXPECT_EQ(version->text(), GetParam());
}

// Covers leading zeros in the build part, which are allowed there, a pre-release identifier that
// itself begins with a dash, and the largest 64-bit number.
INSTANTIATE_TEST_SUITE_P(Valid, Parses,
                         testing::Values("1.2.0", "0.0.0", "10.20.30", "1.0.0-alpha",
                                         "1.0.0-alpha.1", "1.0.0-0.3.7", "1.0.0-x.7.z.92",
                                         "1.0.0-alpha+001", "1.0.0+20130313144700",
                                         "1.0.0-beta+exp.sha.5114f85", "1.0.0--x-y",
                                         "18446744073709551615.0.0"));

class Refuses : public testing::TestWithParam<const char*> {};

TEST_P(Refuses, AnythingButOneVersion) {
    EXPECT_FALSE(SemanticVersion::parse(GetParam())) << GetParam();
}

// The last entry is one above the largest 64-bit number. In "1.2.-3" the dash starts a pre-release
// and leaves "1.2." with an empty third number, so it is refused as well.
INSTANTIATE_TEST_SUITE_P(Invalid, Refuses,
                         testing::Values("", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03",
                                         "v1.2.3", " 1.2.3", "1.2.3 ", "1.2.3-", "1.2.3+",
                                         "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b", "1.2.3+a..b",
                                         "-1.2.3", "1.2.-3", "1.2.3-ä",
                                         "18446744073709551616.0.0"));

TEST(SemVer, TheIdentityVersionHasItsParts) {
    const auto version = SemanticVersion::parse("1.2.0");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->majorVersion(), 1u);
    EXPECT_EQ(version->minorVersion(), 2u);
    EXPECT_EQ(version->patchVersion(), 0u);
    EXPECT_TRUE(version->preRelease().empty());
    EXPECT_TRUE(version->build().empty());
    EXPECT_EQ(*version, SemanticVersion(1, 2, 0));
    EXPECT_EQ(SemanticVersion(1, 0, 0, {"rc", "1"}, {"b7"}).text(), "1.0.0-rc.1+b7");
}

// The precedence example of the semantic-versioning rules, in rising order.
TEST(SemVer, OrdersByPrecedence) {
    const std::vector<std::string> rising = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                             "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                             "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                             "1.1.0",       "2.0.0",         "10.0.0"};
    // Compares each of the 12 texts with each, itself included, so the order is checked in both
    // directions and for equality. The order of the indexes is the expected result.
    for (std::size_t i = 0; i < rising.size(); ++i) {
        for (std::size_t j = 0; j < rising.size(); ++j) {
            const auto a = *SemanticVersion::parse(rising[i]);
            const auto b = *SemanticVersion::parse(rising[j]);
            EXPECT_EQ(a <=> b, i <=> j) << rising[i] << " vs " << rising[j];
        }
    }
}

TEST(SemVer, BuildPartTakesNoPartInPrecedence) {
    EXPECT_EQ(*SemanticVersion::parse("1.0.0+a"), *SemanticVersion::parse("1.0.0+b"));
    // The build part would matter only if it were read as part of the identifier; the 1 and the 2
    // must decide.
    EXPECT_LT(*SemanticVersion::parse("1.0.0-1+zzz"), *SemanticVersion::parse("1.0.0-2"));
    // Both identifiers exceed 64 bits. The first has 20 digits and the second 21, so the lower one
    // is found by length, although its text would sort higher.
    EXPECT_LT(*SemanticVersion::parse("1.0.0-99999999999999999999"),
              *SemanticVersion::parse("1.0.0-100000000000000000000"));
}

}  // namespace
