#include <gtest/gtest.h>

#include "shell/housekeeping/StuckLockers.h"

namespace {

using mountwatch::MountInfo;

struct SelectionCase {
    const char* name;
    std::string table;
    std::vector<std::string> roots;
    std::vector<std::string> expected;
};

void PrintTo(const SelectionCase& row, std::ostream* out) {
    *out << row.name;
}

class StuckLockerSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(StuckLockerSelection, ChoosesOnlyThisUsersLockersBelowTheRoots) {
    const SelectionCase& row = GetParam();
    EXPECT_EQ(cofferix::stuckLockerPoints(MountInfo::parse(row.table), 1000, row.roots),
              row.expected);
}

const std::string kRoot = "/run/user/1000/Cofferix/Volumes";

std::string lockerLine(int id, const std::string& point, const std::string& type = "fuse.lockerfs",
                       const std::string& options = "rw,user_id=1000,group_id=1000") {
    return std::to_string(id) + " 22 0:" + std::to_string(id) + " / " + point +
           " rw,nosuid,nodev shared:9 - " + type + " lockerfs " + options + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, StuckLockerSelection,
    testing::Values(
        SelectionCase{"escaped_space_and_non_ascii",
                      lockerLine(40, kRoot + "/.0ab\\040c\xc3\xa9\xff.locker"),
                      {kRoot},
                      {kRoot + "/.0ab c\xc3\xa9\xff.locker"}},
        SelectionCase{"without_the_dot", lockerLine(41, kRoot + "/.0ablocker"), {kRoot}, {}},
        SelectionCase{"ext4_volume", lockerLine(42, kRoot + "/X.locker", "ext4"), {kRoot}, {}},
        SelectionCase{
            "another_uid",
            lockerLine(43, kRoot + "/X.locker", "fuse.lockerfs", "rw,user_id=10000,group_id=1000"),
            {kRoot},
            {}},
        SelectionCase{"outside_the_roots",
                      lockerLine(44, "/media/X.locker") + lockerLine(45, kRoot + "s/X.locker") +
                          lockerLine(46, kRoot + "/../X.locker"),
                      {kRoot},
                      {}},
        SelectionCase{"the_root_itself", lockerLine(47, "/tmp/R.locker"), {"/tmp/R.locker"}, {}},
        SelectionCase{"no_roots", lockerLine(48, kRoot + "/X.locker"), {}, {}},
        SelectionCase{
            "sshfs_volume", lockerLine(49, kRoot + "/X.locker", "fuse.sshfs"), {kRoot}, {}},
        SelectionCase{"malformed_line_between_good_ones",
                      lockerLine(50, kRoot + "/.0a.locker") + "50 22 bad line\n" +
                          lockerLine(51, "/old/root/.1b.locker"),
                      {kRoot, "/old/root/"},
                      {kRoot + "/.0a.locker", "/old/root/.1b.locker"}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

}  // namespace
