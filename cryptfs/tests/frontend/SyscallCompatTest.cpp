/*
 * Checks the wrappers over directory-relative and descriptor-based system calls against real
 * files. The fixture gives each test a fresh folder and an open descriptor for its root; a typical
 * test lays out entries with plain system calls, runs a wrapper relative to that descriptor and
 * looks at the outcome with stat or lstat. Wrappers answer either with a plain int, 0 or an errno
 * value, or with a result that carries err and value. Symbolic links recur because the wrappers
 * have to act on the link itself or refuse it.
 */
#include "internal/syscallcompat/SyscallCompat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "TestDir.h"
#include "internal/tlog/Log.h"

namespace cryptfs::syscallcompat {
namespace {

using cryptfs::testing::TestDir;

fuse::Time at(int64_t sec, int64_t nsec = 0) {
    return fuse::Time(std::chrono::seconds(sec) + std::chrono::nanoseconds(nsec));
}

class SyscallCompat : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = UniqueFd(::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(m_root.valid());
    }
    // One byte is written, so the file's size is 1, which the preallocation test relies on.
    void touch(const std::string& rel) { std::ofstream(m_dir / rel) << "x"; }

    TestDir m_dir;
    UniqueFd m_root;
};

TEST_F(SyscallCompat, OpenatWithCreateAloneNeverOpensAnExistingFile) {
    touch("f");
    // The wrapper has to behave as if O_EXCL had been given too; plain openat would open f here.
    auto r = Openat(m_root.get(), "f", O_CREAT | O_WRONLY, 0600);
    EXPECT_EQ(r.err, EEXIST);
    auto fresh = Openat(m_root.get(), "g", O_CREAT | O_WRONLY, 0600);
    EXPECT_TRUE(fresh.ok());
}

TEST_F(SyscallCompat, OpenatWithoutNofollowRefusesALink) {
    touch("f");
    ASSERT_EQ(::symlink("f", (m_dir / "l").c_str()), 0);
    EXPECT_EQ(Openat(m_root.get(), "l", O_RDONLY, 0).err, ELOOP);
    EXPECT_TRUE(Openat(m_root.get(), "f", O_RDONLY, 0).ok());
}

TEST_F(SyscallCompat, FaccessatPassesADanglingLinkForAnyMode) {
    ASSERT_EQ(::symlink("missing", (m_dir / "l").c_str()), 0);
    // A check that followed the link would end at the absent target and give ENOENT. The link
    // itself exists, so the answer is 0 even with all three modes asked for.
    EXPECT_EQ(Faccessat(m_root.get(), "l", R_OK | W_OK | X_OK), 0);
    EXPECT_EQ(Faccessat(m_root.get(), "nothing", R_OK), ENOENT);
}

TEST_F(SyscallCompat, FstatatNeverFollowsALink) {
    touch("f");
    ASSERT_EQ(::symlink("f", (m_dir / "l").c_str()), 0);
    struct stat st {};
    // The flags are 0, so plain fstatat would follow the link and report a regular file.
    ASSERT_EQ(Fstatat(m_root.get(), "l", &st, 0), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SyscallCompat, OpenDirNofollowWalksRealDirectoriesOnly) {
    ASSERT_EQ(::mkdir((m_dir / "a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((m_dir / "a/b").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("a", (m_dir / "link").c_str()), 0);

    // An empty relative path opens the base itself, as the equal inode numbers show.
    auto base = OpenDirNofollow(m_dir.path(), "");
    ASSERT_TRUE(base.ok());
    struct stat want {}, got {};
    ASSERT_EQ(::stat(m_dir.path().c_str(), &want), 0);
    ASSERT_EQ(::fstat(base.value.get(), &got), 0);
    EXPECT_EQ(want.st_ino, got.st_ino);

    EXPECT_TRUE(OpenDirNofollow(m_dir.path(), "a/b").ok());
    int err = OpenDirNofollow(m_dir.path(), "link/b").err;
    // Refusing a link gives ELOOP with O_NOFOLLOW and may give ENOTDIR when O_DIRECTORY is set as
    // well, so either counts.
    EXPECT_TRUE(err == ELOOP || err == ENOTDIR) << err;
    EXPECT_EQ(OpenDirNofollow("relative/base", "a").err, EINVAL);
    EXPECT_EQ(OpenDirNofollow(m_dir.path(), "/a").err, EINVAL);
}

class ReadlinkLength : public SyscallCompat, public ::testing::WithParamInterface<size_t> {};

// readlinkat cuts a long target without an error, so a read that fills the buffer may be
// incomplete. That is why 128 bytes, a perfect fit, still needs another read.
TEST_P(ReadlinkLength, ReadsTheWholeTarget) {
    std::string target(GetParam(), 't');
    ASSERT_EQ(::symlink(target.c_str(), (m_dir / "l").c_str()), 0);
    auto r = Readlinkat(m_root.get(), "l");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, target);
}

// 127 fits the first buffer, 128 needs the second read, 1000 several doublings.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadlinkLength, ::testing::Values(1, 127, 128, 129, 1000));

TEST_F(SyscallCompat, GetdentsListsEntriesWithTypeAndInode) {
    ASSERT_EQ(::mkdir((m_dir / "d").c_str(), 0700), 0);
    auto dfd = Openat(m_root.get(), "d", O_RDONLY | O_DIRECTORY, 0);
    ASSERT_TRUE(dfd.ok());
    auto empty = Getdents(dfd.value.get());
    ASSERT_TRUE(empty.ok());
    // Even an empty directory holds the two dot entries, so they must have been left out.
    EXPECT_TRUE(empty.value.empty());

    touch("d/f");
    ASSERT_EQ(::symlink("x", (m_dir / "d/l").c_str()), 0);
    auto r = Getdents(dfd.value.get());
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value.size(), 2u);
    struct stat st {};
    ASSERT_EQ(::lstat((m_dir / "d/f").c_str(), &st), 0);
    for (const auto& e : r.value) {
        if (e.Name == "f") {
            // Mode carries just the type bits, so the comparison is exact and needs no S_IFMT
            // mask.
            EXPECT_EQ(e.Mode, static_cast<uint32_t>(S_IFREG));
            EXPECT_EQ(e.Ino, st.st_ino);
        } else {
            EXPECT_EQ(e.Name, "l");
            EXPECT_EQ(e.Mode, static_cast<uint32_t>(S_IFLNK));
        }
    }
    // The descriptor stays usable for a second listing.
    EXPECT_TRUE(Getdents(dfd.value.get()).ok());
}

TEST_F(SyscallCompat, UtimesWithOnlyModificationTimeKeepsAccessTime) {
    touch("f");
    timespec old[2] = {{1000, 0}, {2000, 0}};
    ASSERT_EQ(::utimensat(m_root.get(), "f", old, 0), 0);
    // The access time is left out, so the 1000 set above must survive while the modification time
    // goes from 2000 s to 3000 s and 5 ns.
    ASSERT_EQ(UtimesNanoAtNofollow(m_root.get(), "f", std::nullopt, at(3000, 5)), 0);
    struct stat st {};
    ASSERT_EQ(::stat((m_dir / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000);
    EXPECT_EQ(st.st_mtim.tv_sec, 3000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 5);
}

TEST_F(SyscallCompat, UtimesOnALinkChangesTheLinkItself) {
    touch("f");
    ASSERT_EQ(::symlink("f", (m_dir / "l").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat((m_dir / "f").c_str(), &before), 0);
    // The file's own modification time was taken beforehand, as following the link would set it to
    // 20.
    ASSERT_EQ(UtimesNanoAtNofollow(m_root.get(), "l", at(10), at(20)), 0);
    struct stat link {}, target {};
    ASSERT_EQ(::lstat((m_dir / "l").c_str(), &link), 0);
    ASSERT_EQ(::stat((m_dir / "f").c_str(), &target), 0);
    EXPECT_EQ(link.st_mtim.tv_sec, 20);
    EXPECT_EQ(target.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(SyscallCompat, FutimesNanoSetsOpenFileTimes) {
    touch("f");
    // Read-only is enough: setting explicit times through a descriptor depends on who owns the
    // file, not on write access.
    auto fd = Openat(m_root.get(), "f", O_RDONLY, 0);
    ASSERT_TRUE(fd.ok());
    ASSERT_EQ(FutimesNano(fd.value.get(), at(7), std::nullopt), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd.value.get(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 7);
}

TEST_F(SyscallCompat, FlistxattrSplitsNames) {
    touch("f");
    // The kernel returns the names as one run of NUL-terminated strings; two names of different
    // length show that they are split in the right place.
    ASSERT_EQ(::setxattr((m_dir / "f").c_str(), "user.a", "1", 1, 0), 0);
    ASSERT_EQ(::setxattr((m_dir / "f").c_str(), "user.bc", "", 0, 0), 0);
    auto fd = Openat(m_root.get(), "f", O_RDONLY, 0);
    auto names = Flistxattr(fd.value.get());
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names.value, (std::vector<std::string>{"user.a", "user.bc"}));
    auto v = Fgetxattr(fd.value.get(), "user.a");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v.value, std::vector<std::byte>{std::byte{'1'}});
    EXPECT_EQ(Fgetxattr(fd.value.get(), "user.none").err, ENODATA);
}

// The root disk here stores values of at most one block; tmpfs takes large ones.
TEST(SyscallCompatLargeXattr, ValueOf65535BytesIsReadAnd65536IsOverflow) {
    std::unique_ptr<TestDir> dir;
    try {
        dir = std::make_unique<TestDir>("/dev/shm/cofferix-frontend-tests");
    } catch (const std::exception&) {
        GTEST_SKIP() << "no /dev/shm";
    }
    std::string file = *dir / "f";
    std::ofstream(file) << "";
    // Linux allows values up to 65536 bytes, so the length the wrapper must report as EOVERFLOW
    // can still be stored and tested with a real attribute.
    std::string big(65536, 'v');
    if (::setxattr(file.c_str(), "user.big", big.data(), 65535, 0) != 0) {
        GTEST_SKIP() << "no large xattr values here: " << std::strerror(errno);
    }
    UniqueFd fd(::open(file.c_str(), O_RDONLY));
    auto r = Fgetxattr(fd.get(), "user.big");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.size(), 65535u);
    ASSERT_EQ(::setxattr(file.c_str(), "user.big", big.data(), 65536, 0), 0);
    EXPECT_EQ(Fgetxattr(fd.get(), "user.big").err, EOVERFLOW);
}

TEST_F(SyscallCompat, UserVariantsCreateAsTheRequestingUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    fuse::Context ctx;
    ctx.Uid = 12345;
    ctx.Gid = 23456;
    // The directory must be writable for the borrowed identity.
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 0777), 0);
    auto fd = OpenatUser(m_root.get(), "f", O_CREAT | O_WRONLY | O_EXCL, 0600, &ctx);
    ASSERT_TRUE(fd.ok()) << fd.err;
    ASSERT_EQ(MkdiratUser(m_root.get(), "d", 0700, &ctx), 0);
    ASSERT_EQ(SymlinkatUser("t", m_root.get(), "l", &ctx), 0);
    ASSERT_EQ(MknodatUser(m_root.get(), "p", S_IFIFO | 0600, 0, &ctx), 0);
    for (const char* name : {"f", "d", "l", "p"}) {
        struct stat st {};
        // lstat is needed because l points to t, which does not exist.
        ASSERT_EQ(::lstat((m_dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 12345u) << name;
        EXPECT_EQ(st.st_gid, 23456u) << name;
    }
    // Without a context, and after the calls above, the process identity is used.
    ASSERT_TRUE(OpenatUser(m_root.get(), "g", O_CREAT | O_WRONLY | O_EXCL, 0600, nullptr).ok());
    struct stat st {};
    ASSERT_EQ(::lstat((m_dir / "g").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(SyscallCompat, OpenatWarnsWhenItAddsASafeguard) {
    TestDir logDir;
    const std::string logFile = logDir / "warn.log";
    int logFd = ::open(logFile.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(logFd, 0);
    tlog::warnLog.SetOutput(logFd);
    (void)Openat(m_root.get(), "f", O_CREAT | O_WRONLY, 0600);
    // warnLog outlives this test, so its output goes back to stderr before logFd is closed.
    tlog::warnLog.SetOutput(2);
    ::close(logFd);
    std::ifstream in(logFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 0x41 is O_CREAT (0x40) plus O_WRONLY (0x1): the message shows the caller's flags, without
    // O_EXCL.
    EXPECT_NE(text.find("Openat: O_CREAT without O_EXCL: flags = 0x41"), std::string::npos)
        << text;
}

TEST_F(SyscallCompat, AllocationIsRefusedAndPreallocationIsANoOp) {
    touch("f");
    auto fd = Openat(m_root.get(), "f", O_RDWR, 0);
    EXPECT_EQ(Fallocate(fd.value.get(), 0, 0, 4096), EOPNOTSUPP);
    EXPECT_EQ(EnospcPrealloc(fd.value.get(), 0, 1 << 20), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd.value.get(), &st), 0);
    // Still the single byte from touch, although 4096 bytes and then 1 MiB were asked for.
    EXPECT_EQ(st.st_size, 1);
}

TEST_F(SyscallCompat, Dup3WithoutFlagsIsDup2) {
    touch("f");
    auto fd = Openat(m_root.get(), "f", O_RDONLY, 0);
    // dup supplies a second valid number; the raw dup3 call fails with EINVAL when both
    // descriptors are the same.
    int target = ::dup(fd.value.get());
    ASSERT_EQ(Dup3(fd.value.get(), target, 0), 0);
    EXPECT_EQ(Dup3(fd.value.get(), target, O_CLOEXEC), 0);
    EXPECT_EQ(::fcntl(target, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    ::close(target);
}

}  // namespace
}  // namespace cryptfs::syscallcompat
