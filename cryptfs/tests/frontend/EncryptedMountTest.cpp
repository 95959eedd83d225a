// The encrypted front end mounted for real and driven by ordinary system calls. File content
// needs the encrypted file handle; these cases cover names, directories, links and attributes.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "FrontendFixture.h"
#include "PathFsImplementations.h"
#include "testsupport/ScopedMount.h"

namespace cryptfs::testing {
namespace {

namespace fs = std::filesystem;

class EncryptedMount : public ::testing::Test {
protected:
    void SetUp() override {
        m_mountPoint = m_dir / "mnt";
        fusetest::ScopedMount::Settings s;
        s.node.EntryTimeout = std::chrono::seconds(1);
        s.node.AttrTimeout = std::chrono::seconds(1);
        s.mount.FsName = "lockerfs-test";
        s.mount.Name = "lockerfs";
        s.path.ClientInodes = true;  // hard links
        m_mount = std::make_unique<fusetest::ScopedMount>(&m_locker.fs(), m_mountPoint, s);
        ASSERT_TRUE(m_mount->mounted()) << m_mount->error();
    }
    void TearDown() override { m_mount.reset(); }  // detaches even after a failure

    std::string mnt(const std::string& rel) const { return m_mountPoint + "/" + rel; }
    std::set<std::string> ls(const std::string& rel) const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(mnt(rel))) {
            out.insert(e.path().filename().string());
        }
        return out;
    }

    TestDir m_dir;
    Locker m_locker{EncryptedFileFactory()};
    std::string m_mountPoint;
    std::unique_ptr<fusetest::ScopedMount> m_mount;
};

TEST_F(EncryptedMount, DirectoriesFilesAndLinksThroughTheKernel) {
    const std::string longName(220, 'x');
    ASSERT_EQ(::mkdir(mnt("docs").c_str(), 0750), 0);
    ASSERT_EQ(::mkdir(mnt("docs/" + longName).c_str(), 0700), 0);
    int fd = ::open(mnt("docs/empty.txt").c_str(), O_CREAT | O_WRONLY | O_EXCL, 0640);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::close(fd), 0);
    ASSERT_EQ(::symlink("empty.txt", mnt("docs/link").c_str()), 0);

    EXPECT_EQ(ls("docs"), (std::set<std::string>{longName, "empty.txt", "link"}));
    EXPECT_EQ(ls(""), std::set<std::string>{"docs"});
    struct stat st {};
    ASSERT_EQ(::stat(mnt("docs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(::lstat(mnt("docs/empty.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(fs::read_symlink(mnt("docs/link")).string(), "empty.txt");
    ASSERT_EQ(::lstat(mnt("docs/link").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 9);

    // Nothing of the plain names reaches the cipher folder.
    for (const auto& e : fs::recursive_directory_iterator(m_locker.cipherdir())) {
        const std::string n = e.path().filename().string();
        EXPECT_EQ(n.find("docs"), std::string::npos) << n;
        EXPECT_EQ(n.find("empty"), std::string::npos) << n;
    }

    ASSERT_EQ(::rename(mnt("docs/empty.txt").c_str(), mnt("moved.txt").c_str()), 0);
    ASSERT_EQ(::link(mnt("moved.txt").c_str(), mnt("docs/hard").c_str()), 0);
    ASSERT_EQ(::stat(mnt("moved.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(::rmdir(mnt("docs").c_str()), -1);
    EXPECT_EQ(errno, ENOTEMPTY);
    for (const auto& n : {"link", "hard"}) {
        ASSERT_EQ(::unlink(mnt(std::string("docs/") + n).c_str()), 0) << n;
    }
    ASSERT_EQ(::rmdir(mnt("docs/" + longName).c_str()), 0);
    ASSERT_EQ(::rmdir(mnt("docs").c_str()), 0);
    ASSERT_EQ(::unlink(mnt("moved.txt").c_str()), 0);
    EXPECT_TRUE(ls("").empty());
    EXPECT_EQ(m_locker.cipherNames(), std::vector<std::string>{"_locker.diriv"});
}

TEST_F(EncryptedMount, RenameFlagsThroughTheKernel) {
    const auto rename2 = [this](const std::string& from, const std::string& to, unsigned flags) {
        return ::renameat2(AT_FDCWD, mnt(from).c_str(), AT_FDCWD, mnt(to).c_str(), flags) == 0
                   ? 0
                   : errno;
    };
    const std::string longName(230, 'L');
    ASSERT_EQ(::mkdir(mnt("dir").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(mnt("empty").c_str(), 0700), 0);
    int fd = ::open(mnt("file").c_str(), O_CREAT | O_WRONLY, 0640);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::close(fd), 0);

    EXPECT_EQ(rename2("file", "free", RENAME_NOREPLACE), 0);
    EXPECT_EQ(rename2("free", "dir", RENAME_NOREPLACE), EEXIST);
    EXPECT_EQ(rename2("dir", "empty", RENAME_NOREPLACE), EEXIST);  // never removed to make room
    EXPECT_EQ(rename2("free", longName, RENAME_NOREPLACE), 0);
    EXPECT_EQ(ls(""), (std::set<std::string>{"dir", "empty", longName}));

    EXPECT_EQ(rename2(longName, "dir", RENAME_EXCHANGE), 0);
    struct stat st {};
    ASSERT_EQ(::stat(mnt("dir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(::stat(mnt(longName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(rename2("dir", "nothing", RENAME_EXCHANGE), ENOENT);
    EXPECT_EQ(ls(""), (std::set<std::string>{"dir", "empty", longName}));
}

TEST_F(EncryptedMount, ExtendedAttributesThroughTheKernel) {
    ASSERT_EQ(::mkdir(mnt("d").c_str(), 0755), 0);
    const std::string path = mnt("d");
    ASSERT_EQ(::setxattr(path.c_str(), "user.tag", "blue", 4, 0), 0) << std::strerror(errno);
    char buf[64] = {};
    ASSERT_EQ(::getxattr(path.c_str(), "user.tag", buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), "blue");
    EXPECT_EQ(::getxattr(path.c_str(), "user.none", buf, sizeof buf), -1);
    EXPECT_EQ(errno, ENODATA);
    char names[256] = {};
    ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(names, static_cast<size_t>(n)), std::string("user.tag\0", 9));
    ASSERT_EQ(::removexattr(path.c_str(), "user.tag"), 0);
    EXPECT_EQ(::listxattr(path.c_str(), names, sizeof names), 0);
}

TEST_F(EncryptedMount, FileContentThroughTheKernel) {
    if (!HaveFileHandle()) {
        GTEST_SKIP() << "the encrypted file handle is not built";
    }
    std::string data(3 * 4096 + 123, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>('a' + i % 26);
    }
    {
        std::ofstream out(mnt("f"), std::ios::binary);
        out << data;
    }
    {
        std::ofstream out(mnt("f"), std::ios::binary | std::ios::app);
        out << "tail";
    }
    data += "tail";
    std::ifstream in(mnt("f"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
    EXPECT_EQ(fs::file_size(mnt("f")), data.size());
    // Content is on disk only encrypted: 18-byte header, 32 bytes per block.
    EXPECT_EQ(fs::file_size(m_locker.cipherAbs("f")), 18 + data.size() + 4 * 32);
    ASSERT_EQ(::truncate(mnt("f").c_str(), 5000), 0);
    std::ifstream again(mnt("f"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), data.substr(0, 5000));
    ASSERT_EQ(::rename(mnt("f").c_str(), mnt("g").c_str()), 0);
    EXPECT_EQ(fs::file_size(mnt("g")), 5000u);
}

TEST_F(EncryptedMount, StatfsAndUtimes) {
    struct statvfs st {};
    ASSERT_EQ(::statvfs(m_mountPoint.c_str(), &st), 0);
    EXPECT_EQ(st.f_namemax, 255u);
    EXPECT_GT(st.f_blocks, 0u);
    ASSERT_EQ(::mkdir(mnt("d").c_str(), 0755), 0);
    const timespec times[2] = {{1000, 0}, {2000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, mnt("d").c_str(), times, 0), 0) << std::strerror(errno);
    struct stat s {};
    ASSERT_EQ(::stat(mnt("d").c_str(), &s), 0);
    EXPECT_EQ(s.st_mtim.tv_sec, 2000);
}

}  // namespace
}  // namespace cryptfs::testing
