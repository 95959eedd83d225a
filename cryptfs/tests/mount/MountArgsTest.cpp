// The checks and option list of the mount sequence, without mounting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Mount.h"
#include "internal/tlog/Log.h"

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

// The mount helper of this system creates a missing mount point; the debug log says so in its
// words (a mount point made on demand is the normal case).
TEST(MountPointCheckText, MissingMountPointNamesTheMountHelper) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    cryptfs::tlog::debugLog.SetOutput(fds[1]);
    cryptfs::tlog::debugLog.Enabled = true;
    cryptfs::argContainer args;
    args.cipherdir = "/nx/cipher";
    args.mountpoint = "/nx/mnt";
    EXPECT_EQ(cryptfs::checkMountPoint(args), 0);
    cryptfs::tlog::debugLog.Enabled = false;
    cryptfs::tlog::debugLog.SetOutput(STDERR_FILENO);
    close(fds[1]);
    char buf[300] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0),
              "Mountpoint \"/nx/mnt\" does not exist, but should be created by the mount helper\n");
}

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
    EXPECT_EQ(opts.MaxWrite, 1 << 20);
    EXPECT_EQ(opts.Name, "lockerfs");
    EXPECT_FALSE(opts.AllowOther);
    // No volume name or icon on Linux; commas would split the option string.
    EXPECT_EQ(opts.Options, (std::vector<std::string>{"max_read=1048576", "fsname=/x_y"}));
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
    EXPECT_EQ(opts.Options, (std::vector<std::string>{"max_read=1048576", "fsname=/c", "ro", "nosuid",
                                                       "nodev", "noatime", "sync"}));
}

// The words that say how a mount talks to the kernel; the last word for a setting wins.
struct VolumeOptionsCase {
    const char* list;
    bool uring;
    bool writeback;
};

class VolumeOptions : public testing::TestWithParam<VolumeOptionsCase> {};

TEST_P(VolumeOptions, SetTheTransportAndTheCache)
{
    cryptfs::argContainer args;
    args.cipherdir = "/c";
    args.uring = true;
    cryptfs::applyVolumeOptions(args, GetParam().list);
    EXPECT_EQ(args.uring, GetParam().uring);
    EXPECT_EQ(args.writeback, GetParam().writeback);
    auto opts = cryptfs::mountOptions(args);
    EXPECT_EQ(opts.IoUring, GetParam().uring);
    EXPECT_EQ(opts.WritebackCache, GetParam().writeback);
    args.sharedstorage = true;
    EXPECT_FALSE(cryptfs::mountOptions(args).WritebackCache);
}

INSTANTIATE_TEST_SUITE_P(Lists, VolumeOptions,
                         testing::Values(VolumeOptionsCase{"", true, false},
                                         VolumeOptionsCase{"nouring", false, false},
                                         VolumeOptionsCase{"writeback", true, true},
                                         VolumeOptionsCase{"nouring,writeback,", false, true},
                                         VolumeOptionsCase{"writeback,bogus,nowriteback", true, false}));

}  // namespace
