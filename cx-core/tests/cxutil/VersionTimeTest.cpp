/*
 * Checks the parsing and printing of version numbers and the conversion between date text and UTC
 * seconds. Both parsers are driven by tables of input and expected result, so a new case is just
 * one more row. They signal refusal differently: Version::parse gives an empty optional, while
 * fromDateString gives the epoch, which counts as 0 seconds.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "cxutil/Time.h"
#include "cxutil/Version.h"

namespace {

using cxutil::Version;

struct ParseCase {
    std::string text;
    std::optional<Version> expected;
};

class VersionParse : public testing::TestWithParam<ParseCase> {};

TEST_P(VersionParse, AcceptsExactlyThreeNumbers) {
    EXPECT_EQ(Version::parse(GetParam().text), GetParam().expected)
        << '"' << GetParam().text << '"';
}

// A blank is accepted as a separator or before a number, but not after the last one. Each part
// must fit an int, so 2147483647 passes and 2147483648 is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionParse,
    testing::Values(ParseCase{"1.2.3", Version{1, 2, 3}}, ParseCase{"0.0.0", Version{0, 0, 0}},
                    ParseCase{"10.20.30", Version{10, 20, 30}},
                    ParseCase{"-1.2.3", Version{-1, 2, 3}}, ParseCase{"1 2 3", Version{1, 2, 3}},
                    ParseCase{"1. 2.3", Version{1, 2, 3}},
                    ParseCase{"2147483647.0.1", Version{2147483647, 0, 1}},
                    ParseCase{"", std::nullopt}, ParseCase{"1.2.", std::nullopt},
                    ParseCase{"1.2", std::nullopt}, ParseCase{"1.2.3.4", std::nullopt},
                    ParseCase{"1.2.3 ", std::nullopt}, ParseCase{"1..2.3", std::nullopt},
                    ParseCase{"v1.2.3", std::nullopt}, ParseCase{"1.2.3a", std::nullopt},
                    ParseCase{"2147483648.0.0", std::nullopt}));

TEST(Version, PrintsPlainDecimals) {
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((Version{1, 0, 15}).toString(), "1.0.15");
    EXPECT_EQ((Version{-1, 2, 3}).toString(), "-1.2.3");
    EXPECT_EQ(Version::parse((Version{3, 0, 0}).toString()), (Version{3, 0, 0}));
    EXPECT_LT((Version{2, 9, 9}), (Version{3, 0, 0}));
}

struct DateCase {
    std::string text;
    std::string format;
    // An expected 0 marks refused text, so a row for a valid date should use another moment than
    // the epoch itself.
    long long seconds;
};

class ServiceTime : public testing::TestWithParam<DateCase> {};

TEST_P(ServiceTime, ParsesToUtcSeconds) {
    const auto& c = GetParam();
    EXPECT_EQ(cxutil::fromDateString(c.text, c.format).time_since_epoch().count(), c.seconds)
        << c.text;
}

// Text left over after the format, such as ".789Z", is ignored, whereas an offset read by %z is
// applied: 14:34:56+0200 is 12:34:56 UTC. A 64-bit count of nanoseconds reaches about 292 years
// either side of 1970, so the start of 2262 (9214646400 s, below the limit of about 9223372036 s)
// still fits, but 1500 and 4052 do not.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceTime,
    testing::Values(DateCase{"1970-01-01T00:00:10", "%FT%T", 10},
                    DateCase{"2023-02-28T12:34:56", "%FT%T", 1677587696},
                    DateCase{"2024-02-29T00:00:00", "%FT%T", 1709164800},
                    DateCase{"2023-02-28T12:34:56.789Z", "%FT%T", 1677587696},
                    DateCase{"2023-02-28T14:34:56+0200", "%FT%T%z", 1677587696},
                    DateCase{"2023-02-30T00:00:00", "%FT%T", 0},
                    DateCase{"2023-01-01T25:00:00", "%FT%T", 0}, DateCase{"not a date", "%FT%T", 0},
                    DateCase{"", "%FT%T", 0}, DateCase{"1969-12-31T23:59:59", "%FT%T", -1},
                    // Cut off or broken inside the time: refused, never read past.
                    DateCase{"2026-01-01T03z04:05Z", "%FT%T", 0},
                    DateCase{"2026-01-01T03:04:", "%FT%T", 0}, DateCase{"100%T", "100%%T", 0},
                    DateCase{"2026-01-02T03:04:c5Z", "%FT%T", 0},
                    DateCase{"2026-01-02T03:04:c5Z", "%FT%H:%M:%S", 0},
                    DateCase{"2026-01-02T03:04:05Z", "%FT%H:%M:%S", 1767323045},
                    DateCase{"2026-01-02T03:04:61Z", "%FT%T", 0},
                    // Beyond what the system clock holds in nanoseconds.
                    DateCase{"4052-01-02T03:04:05Z", "%FT%T", 0},
                    DateCase{"1500-01-01T00:00:00Z", "%FT%T", 0},
                    DateCase{"2262-01-01T00:00:00Z", "%FT%T", 9214646400}));

TEST(Time, UtcTextAndErrorText) {
    EXPECT_EQ(cxutil::toUtcString(0, "%F %T"), "1970-01-01 00:00:00");
    EXPECT_EQ(cxutil::toUtcString(1677587696, "%Y%m%d-%H%M%S"), "20230228-123456");
    // The error number follows the system's message in parentheses; ENOENT is 2.
    EXPECT_EQ(cxutil::toErrorString(ENOENT), std::string(std::strerror(ENOENT)) + " (2)");
}

}  // namespace
