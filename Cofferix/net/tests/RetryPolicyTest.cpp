/*
 * Checks the waits drawn from the default policy and the matching rules of RetryPolicy. Randomness
 * is tested by repeated draws that must stay within the step and touch both ends; the remaining
 * tests cover attempts without a range, overlapping ranges and the shared default object.
 */
#include <gtest/gtest.h>

#include <limits>

#include "net/RetryPolicy.h"

using cofferix::net::defaultRetryPolicy;
using cofferix::net::RetryPolicy;

namespace {

struct DrawCase {
    long long attempt;
    long long lowest;
    long long highest;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter.
void PrintTo(const DrawCase& row, std::ostream* out) {
    *out << "attempt " << row.attempt;
}

class DefaultPolicyDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(DefaultPolicyDraws, StayInTheStepOfTheAttempt) {
    const auto& row = GetParam();
    bool sawLowest = false;
    bool sawHighest = false;
    for (int draw = 0; draw < 4000; ++draw) {
        const long long wait = defaultRetryPolicy().timeout(row.attempt);
        ASSERT_GE(wait, row.lowest);
        ASSERT_LE(wait, row.highest);
        sawLowest |= wait == row.lowest;
        sawHighest |= wait == row.highest;
    }
    // Both ends are included (certain to show in 4000 draws over at most 301 values).
    EXPECT_TRUE(sawLowest);
    EXPECT_TRUE(sawHighest);
}

// Attempts 3 and 4, and 20 and 21, sit on either side of a step; the large one checks the
// open-ended last range.
INSTANTIATE_TEST_SUITE_P(Steps, DefaultPolicyDraws,
                         testing::Values(DrawCase{1, 5, 10}, DrawCase{2, 5, 10}, DrawCase{3, 5, 10},
                                         DrawCase{4, 10, 60}, DrawCase{20, 60, 300},
                                         DrawCase{21, 300, 600},
                                         DrawCase{1'000'000'000, 300, 600}));

TEST(RetryPolicy, AttemptsBelowOneMatchNoRange) {
    for (long long attempt : {0LL, -1LL, std::numeric_limits<long long>::min()}) {
        try {
            (void)defaultRetryPolicy().timeout(attempt);
            // Reached only when no Error was thrown.
            ADD_FAILURE() << "attempt " << attempt;
        } catch (const RetryPolicy::Error& error) {
            EXPECT_EQ(error.code(), RetryPolicy::Error::Code::noMatchingAttemptRange);
        }
    }
}

TEST(RetryPolicy, OverlappingPairsUseTheFirstAndOneValueRangesAlwaysGiveIt) {
    const RetryPolicy policy({{{1, 5}, {7, 7}}, {{3, 9}, {100, 200}}});
    // Attempts 3 to 5 lie in both ranges, yet the first pair wins and its range 7-7 can give only
    // 7. Attempt 6 is left to the second pair.
    for (long long attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_EQ(policy.timeout(attempt), 7);
    }
    EXPECT_GE(policy.timeout(6), 100);
}

TEST(RetryPolicy, DefaultHasTheFourPairsInOrder) {
    const auto& pairs = defaultRetryPolicy().attemptTimeouts();
    ASSERT_EQ(pairs.size(), 4U);
    EXPECT_EQ(pairs[3].attemptRange.upperBound, std::numeric_limits<long long>::max());
    // Equal addresses show that repeated calls return the same object.
    EXPECT_EQ(&defaultRetryPolicy(), &defaultRetryPolicy());
}

}  // namespace
