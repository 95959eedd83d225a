// The checks and option list of the mount sequence, without mounting.
#include "Mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ShadowCase {
    const char* cipher;
    const char* mnt;
    int32_t expected;
};

class MountPointCheck : public testing::TestWithParam<ShadowCase> {};

// Texts are compared byte for byte; none of these paths exists, so a passing mount point is
// one that "should be created".
TEST_P(MountPointCheck, RefusesShadowingAndContainment)
{
    cryptfs::argContainer args;
    args.cipherdir = GetParam().cipher;
    args.mountpoint = GetParam().mnt;
    EXPECT_EQ(cryptfs::checkMountPoint(args), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MountPointCheck,
                         testing::Values(ShadowCase{"/nx/a", "/nx/a", 10},
                                         ShadowCase{"/nx/a/b", "/nx/a", 10},
                                         ShadowCase{"/nx/a/b", "/nx/a/b/c", 10},
                                         ShadowCase{"/nx/a/bc", "/nx/a/b", 0},
                                         ShadowCase{"/nx/a/b", "/nx/a/bc", 0}));

TEST(IsDirEmpty, NamesTheReason)
{
    fs::path dir = fs::current_path() / ("isdir-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EXPECT_FALSE(cryptfs::isDirEmpty(dir.string()));
    std::ofstream(dir / "entry") << "x";
    EXPECT_EQ(cryptfs::isDirEmpty(dir.string()), "directory " + dir.string() + " not empty");
    EXPECT_EQ(cryptfs::isDir((dir / "entry").string()), (dir / "entry").string() + " is not a directory");
    fs::remove_all(dir);
}

TEST(MountOptions, ForThisSystem)
{
    cryptfs::argContainer args;
    args.cipherdir = "/x,y";
    args.volumeName = "";
    auto opts = cryptfs::mountOptions(args);
    EXPECT_EQ(opts.MaxWrite, 131072);
    EXPECT_EQ(opts.Name, "lockerfs");
    EXPECT_FALSE(opts.AllowOther);
    // No volume name or icon on Linux; commas would split the option string.
    EXPECT_EQ(opts.Options, (std::vector<std::string>{"max_read=131072", "fsname=/x_y"}));
}

TEST(MountOptions, ReadOnlyAndExtraOptionsInOrder)
{
    cryptfs::argContainer args;
    args.cipherdir = "/c";
    args.ro = true;
    args.nosuid = true;
    args.nodev = true;
    args.ko = "noatime,sync";
    auto opts = cryptfs::mountOptions(args);
    EXPECT_EQ(opts.Options, (std::vector<std::string>{"max_read=131072", "fsname=/c", "ro", "nosuid",
                                                       "nodev", "noatime", "sync"}));
}

}  // namespace
