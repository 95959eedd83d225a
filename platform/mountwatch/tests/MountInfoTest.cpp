/*
 * Feeds literal mountinfo tables to the parser and compares the whole resulting list, then tries
 * one very long line and the live table of the test process. Each row pairs raw text with the
 * entries expected from it, and one parameterised body checks every row. Order and repeats count
 * in that comparison, so a dropped, merged or reordered line fails the row.
 */
#include <gtest/gtest.h>

#include "mountwatch/MountInfo.h"

namespace {

using mountwatch::MountEntry;
using mountwatch::MountInfo;

struct ParseCase {
    const char* name;
    std::string table;
    std::vector<MountEntry> expected;
};

// Found by gtest through argument-dependent lookup, so a failing row is shown by its name and not
// as a dump of its bytes.
void PrintTo(const ParseCase& row, std::ostream* out) {
    *out << row.name;
}

class MountInfoParse : public testing::TestWithParam<ParseCase> {};

TEST_P(MountInfoParse, ReadsEveryGoodLine) {
    EXPECT_EQ(MountInfo::parse(GetParam().table), GetParam().expected);
}

// Options come from the last field, after the source, not from the per-mount options before the
// dash: "rw,relatime" in the plain row appears nowhere here.
const MountEntry kRoot{22, "/", "ext4", "rw,errors=remount-ro", "8:1"};

// Escapes need three octal digits that fit a byte: \040 becomes a blank, while \09, \4 and \400
// (256) stay as written. Of the malformed rows only the first and last lines count: the others
// lack fields, a numeric id, the lone dash or the colon in the device, or have a field too many. A
// trailing carriage return is tolerated, and two equal lines give two entries.
INSTANTIATE_TEST_SUITE_P(
    Tables, MountInfoParse,
    testing::Values(
        ParseCase{"plain",
                  "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n",
                  {kRoot}},
        ParseCase{"no_optional_fields_and_no_final_newline",
                  "22 1 8:1 / / rw - ext4 /dev/sda1 rw,errors=remount-ro",
                  {kRoot}},
        ParseCase{"several_optional_fields",
                  "40 22 0:50 / /run/user/0/Cofferix/Volumes/.0a.locker rw,nosuid shared:7 "
                  "master:2 propagate_from:1 - fuse.lockerfs lockerfs "
                  "rw,user_id=1000,group_id=1000\n",
                  {{40, "/run/user/0/Cofferix/Volumes/.0a.locker", "fuse.lockerfs",
                    "rw,user_id=1000,group_id=1000", "0:50"}}},
        ParseCase{"escaped_blank_tab_newline_backslash",
                  "41 22 0:51 / /mnt/My\\040Files\\011x\\012y\\134z.locker rw - fuse.lockerfs "
                  "src rw,user_id=0\n",
                  {{41, "/mnt/My Files\tx\ny\\z.locker", "fuse.lockerfs", "rw,user_id=0", "0:51"}}},
        ParseCase{"non_ascii_bytes_kept_in_a_point",
                  "42 22 0:52 / /mnt/\xc3\xa9t\xc3\xa9\xff.locker rw - fuse.lockerfs s rw\n",
                  {{42, "/mnt/\xc3\xa9t\xc3\xa9\xff.locker", "fuse.lockerfs", "rw", "0:52"}}},
        ParseCase{"backslash_without_three_octal_digits_stays",
                  "43 22 0:53 / /a\\09\\4\\400 rw - tmpfs tmpfs rw\n",
                  {{43, "/a\\09\\4\\400", "tmpfs", "rw", "0:53"}}},
        ParseCase{"malformed_lines_between_good_ones",
                  "22 1 8:1 / / rw - ext4 /dev/sda1 rw,errors=remount-ro\n"
                  "garbage\n"
                  "x 1 8:1 / /b rw - ext4 /dev/sda1 rw\n"
                  "23 1 8:1 / /c rw shared:1 ext4 /dev/sda1 rw\n"
                  "24 1 8:1 / /d rw - ext4 /dev/sda1 rw extra\n"
                  "25 1 81 / /e rw - ext4 /dev/sda1 rw\n"
                  "\n"
                  "22 1 8:1 / / rw - ext4 /dev/sda1 rw,errors=remount-ro\r\n",
                  {kRoot, kRoot}},
        ParseCase{"empty", "", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The point is 5 + 8000 + 7 = 8012 bytes, so a reader with a fixed line buffer of a few KiB would
// cut it.
TEST(MountInfo, LongLineIsRead) {
    const std::string point = "/mnt/" + std::string(8000, 'a') + ".locker";
    const auto entries =
        MountInfo::parse("50 22 0:60 / " + point + " rw - fuse.lockerfs x rw,user_id=5\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, point);
}

TEST(MountInfo, OwnTableHoldsTheRoot) {
    const auto entries = MountInfo::readOwn();
    ASSERT_FALSE(entries.empty());
    // Looks through the whole list, since the root need not come first in the live table.
    bool root = false;
    for (const MountEntry& entry : entries) {
        root = root || entry.mountPoint == "/";
    }
    EXPECT_TRUE(root);
}

}  // namespace
