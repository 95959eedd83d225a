/*
 * Fixes the table between share role values and their texts in both directions, and the refusal of
 * anything outside it. Known pairs are converted each way, while unknown numbers and texts must
 * raise an error that repeats the refused input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "cxrecords/ShareRoleText.h"
#include "support/ExpectThrow.h"

namespace cxcore {
namespace {

struct RoleCase {
    std::int32_t value;
    const char* text;
};

void PrintTo(const RoleCase& c, std::ostream* out) {
    *out << c.text;
}

class ShareRoleTable : public testing::TestWithParam<RoleCase> {};

TEST_P(ShareRoleTable, ValueAndTextBothWays) {
    const auto& c = GetParam();
    // The value enters through a cast, so the table also fixes the numbers behind the enumerators,
    // not only their texts.
    EXPECT_EQ(toString(static_cast<ShareRole>(c.value)), c.text);
    EXPECT_EQ(static_cast<std::int32_t>(shareRoleFromString(c.text)), c.value);
}

INSTANTIATE_TEST_SUITE_P(Roles, ShareRoleTable,
                         testing::Values(RoleCase{0, "owner"}, RoleCase{1, "user"},
                                         RoleCase{2, "readonly"}),
                         [](const auto& info) { return std::string(info.param.text); });

// A value outside the three must never be written as "owner": that would hand the locker's
// full rights to whoever reads the record.
class UnknownRoleValue : public testing::TestWithParam<std::int32_t> {};

TEST_P(UnknownRoleValue, IsRefusedNotWrittenAsOwner) {
    const auto value = GetParam();
    EXPECT_CX_THROW(toString(static_cast<ShareRole>(value)), cxexception::CxException, 2034,
                    "Share role " + std::to_string(value) + " is not supported");
    // Called again to see the full code, 702034, where the check above is given 2034. That check
    // already covers the case where nothing is thrown.
    try {
        (void)toString(static_cast<ShareRole>(value));
    } catch (const cxexception::CxException& e) {
        EXPECT_EQ(e.errorCode(), 702034u);
    }
}

// 3 lies just past the last role; the negative and the largest 32-bit value would go far astray if
// used as an index without a check.
INSTANTIATE_TEST_SUITE_P(Roles, UnknownRoleValue, testing::Values(3, 7, -1, 0x7fffffff));

class UnknownRoleText : public testing::TestWithParam<const char*> {};

TEST_P(UnknownRoleText, IsRefusedWithTheText) {
    EXPECT_CX_THROW(shareRoleFromString(GetParam()), cxexception::CxException, 2034,
                    std::string("Share role ") + GetParam() + " is not supported");
}

// Matching is exact: a capital letter or a trailing blank is enough for a refusal.
INSTANTIATE_TEST_SUITE_P(Roles, UnknownRoleText, testing::Values("Owner", "admin", "", "user "));

}  // namespace
}  // namespace cxcore
