// The encrypted front end mounted for real and driven by ordinary system calls. File content
// needs the encrypted file handle; these cases cover names, directories, links and attributes.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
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
        s.node.EntryTimeout = m_cacheTimeout;
        s.node.AttrTimeout = m_cacheTimeout;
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

    std::chrono::seconds m_cacheTimeout{1};  // how long the kernel keeps entries and attributes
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

// Opens keep the kernel's page cache; every change through the volume must still show at once
// through every other descriptor, in this process and in others, and reach the cipher folder
// by the time fsync returns.
TEST_F(EncryptedMount, WritesShowThroughOtherDescriptorsAndProcesses) {
    if (!HaveFileHandle()) {
        GTEST_SKIP() << "the encrypted file handle is not built";
    }
    const std::string path = mnt("shared");
    const std::string first(10000, 'a');
    const int writer = ::open(path.c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    ASSERT_EQ(::pwrite(writer, first.data(), first.size(), 0), 10000);
    ASSERT_EQ(::fsync(writer), 0);
    EXPECT_EQ(fs::file_size(m_locker.cipherAbs("shared")), 18 + 10000 + 3 * 32u);

    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    std::string got(10000, '\0');
    ASSERT_EQ(::pread(reader, got.data(), got.size(), 0), 10000);  // now in the page cache
    EXPECT_EQ(got, first);

    ASSERT_EQ(::pwrite(writer, "XYZ", 3, 4095), 3);
    ASSERT_EQ(::pread(reader, got.data(), got.size(), 0), 10000);
    EXPECT_EQ(got.substr(4094, 5), "aXYZa");

    // Another process writes through its own descriptor; a new open here sees it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        const bool ok = fd >= 0 && ::pwrite(fd, "child", 5, 9000) == 5 && ::close(fd) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const int again = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(again, 0);
    ASSERT_EQ(::pread(again, got.data(), got.size(), 0), 10000);
    EXPECT_EQ(got.substr(9000, 5), "child");
    ASSERT_EQ(::pread(reader, got.data(), got.size(), 0), 10000);
    EXPECT_EQ(got.substr(9000, 5), "child");

    // Growing the file through one descriptor shows its new size through the other.
    ASSERT_EQ(::pwrite(writer, "end", 3, 20000), 3);
    ASSERT_EQ(::fsync(writer), 0);
    EXPECT_EQ(fs::file_size(m_locker.cipherAbs("shared")), 18 + 20003 + 5 * 32u);
    struct stat st {};
    ASSERT_EQ(::fstat(reader, &st), 0);
    EXPECT_EQ(st.st_size, 20003);
    char tail[3];
    ASSERT_EQ(::pread(reader, tail, 3, 20000), 3);
    EXPECT_EQ(std::string(tail, 3), "end");
    for (int fd : {writer, reader, again}) {
        ::close(fd);
    }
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

// A removal is answered before the cipher folder's blocks are freed; statfs then counts them.
TEST_F(EncryptedMount, StatfsCountsTheSpaceOfWhatWasJustRemoved) {
    const std::string content(8192, 'x');
    auto file = [](int i) { return "d" + std::to_string(i % 10) + "/f" + std::to_string(i); };
    for (int d = 0; d < 10; ++d) {
        ASSERT_EQ(::mkdir(mnt("d" + std::to_string(d)).c_str(), 0755), 0);
    }
    for (int i = 0; i < 100; ++i) {
        std::ofstream(mnt(file(i)), std::ios::binary) << content;
    }
    // On disk, so that removing them frees blocks (a disk that discards does it then).
    const int cipher = ::open(m_locker.cipherdir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(cipher, 0);
    ASSERT_EQ(::syncfs(cipher), 0);
    ::close(cipher);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(::unlink(mnt(file(i)).c_str()), 0) << i;
    }
    for (int d = 0; d < 10; ++d) {
        ASSERT_EQ(::rmdir(mnt("d" + std::to_string(d)).c_str()), 0) << d;
    }
    struct statvfs st {};
    ASSERT_EQ(::statvfs(m_mountPoint.c_str(), &st), 0);
    EXPECT_EQ(removedFilesHeldUnder(m_locker.cipherdir()), 0u);
    EXPECT_EQ(m_locker.cipherNames(), std::vector<std::string>{"_locker.diriv"});
}

// Symbolic links answer as on a local disk: `ls -l` asks every entry for its attributes.
TEST_F(EncryptedMount, LinksHaveNoExtendedAttributes) {
    ASSERT_EQ(::symlink("target", mnt("l").c_str()), 0);
    char buf[64];
    EXPECT_EQ(::lgetxattr(mnt("l").c_str(), "security.selinux", buf, sizeof buf), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    EXPECT_EQ(::lgetxattr(mnt("l").c_str(), "user.tag", buf, sizeof buf), -1);
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(::llistxattr(mnt("l").c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(::lsetxattr(mnt("l").c_str(), "user.tag", "v", 1, 0), -1);
    EXPECT_EQ(errno, EPERM);
    if (::geteuid() == 0) {  // reaches the file system: the kernel lets root set trusted.*
        EXPECT_EQ(::lsetxattr(mnt("l").c_str(), "trusted.tag", "v", 1, 0), -1);
        EXPECT_EQ(errno, EPERM);
    }
}

// The volume supports neither labels nor access-control lists, and says so as a disk without
// them does: tools such as ls -l then stop asking for every entry.
TEST_F(EncryptedMount, LabelsAndAccessListsAreNotSupported) {
    ASSERT_EQ(::mkdir(mnt("d").c_str(), 0755), 0);
    std::ofstream(mnt("d/f")) << "x";
    for (const char* name : {"security.selinux", "security.capability", "system.posix_acl_access",
                             "system.posix_acl_default"}) {
        for (const char* entry : {"d", "d/f"}) {
            char buf[64];
            EXPECT_EQ(::getxattr(mnt(entry).c_str(), name, buf, sizeof buf), -1) << name;
            EXPECT_EQ(errno, EOPNOTSUPP) << name << " of " << entry;
            EXPECT_EQ(::getxattr(mnt(entry).c_str(), name, nullptr, 0), -1) << name;
            EXPECT_EQ(errno, EOPNOTSUPP) << name << " of " << entry;
        }
    }
    EXPECT_EQ(::setxattr(mnt("d/f").c_str(), "security.selinux", "x", 1, 0), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    char buf[64];
    EXPECT_EQ(::getxattr(mnt("d/f").c_str(), "user.missing", buf, sizeof buf), -1);
    EXPECT_EQ(errno, ENODATA) << "other names keep their answers";
}

// A FIFO planted in the cipher folder where the file system expects a regular file.
class FifoInCipherFolder;
struct PlantedFifo {
    const char* name;
    // Prepares the locker through the mount and returns the cipher path to replace.
    std::string (*prepare)(FifoInCipherFolder& t);
    // The operation through the mount; returns the errno it ended with (0: success).
    int (*operation)(FifoInCipherFolder& t);
    int wantErrno;
};

class FifoInCipherFolder : public EncryptedMount,
                           public ::testing::WithParamInterface<PlantedFifo> {
public:
    // The kernel must still hold a replaced cipher file as the regular file it was.
    FifoInCipherFolder() { m_cacheTimeout = std::chrono::seconds(60); }

    std::string path(const std::string& rel) const { return mnt(rel); }
    std::set<std::string> list(const std::string& rel) const { return ls(rel); }
    std::string cipherPath(const std::string& plain) { return m_locker.cipherPath(plain); }
};

int errnoOf(int rc) {
    return rc == 0 ? 0 : errno;
}

int statErrno(const std::string& path) {
    struct stat st {};
    return errnoOf(::stat(path.c_str(), &st));
}

void createFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ::close(fd);
}

const std::string kLongName(190, 'L');

const PlantedFifo kFifoCases[] = {
    {"RootIvFile", [](FifoInCipherFolder&) { return std::string("_locker.diriv"); },
     [](FifoInCipherFolder& t) { return statErrno(t.path("x")); }, EIO},
    {"FolderIvFile",
     [](FifoInCipherFolder& t) {
         EXPECT_EQ(::mkdir(t.path("d").c_str(), 0755), 0);
         return t.cipherPath("d") + "/_locker.diriv";
     },
     [](FifoInCipherFolder& t) { return statErrno(t.path("d/x")); }, EIO},
    {"LongNameFile",
     [](FifoInCipherFolder& t) {
         createFile(t.path(kLongName));
         createFile(t.path("ok"));
         return t.cipherPath(kLongName) + ".name";
     },
     // The entry is left out; the rest of the folder lists.
     [](FifoInCipherFolder& t) { return t.list("") == std::set<std::string>{"ok"} ? 0 : EBADMSG; },
     0},
    {"CipherFile",
     [](FifoInCipherFolder& t) {
         createFile(t.path("f"));
         // The kernel now holds "f" as a regular file.
         EXPECT_EQ(statErrno(t.path("f")), 0);
         return t.cipherPath("f");
     },
     [](FifoInCipherFolder& t) {
         int fd = ::open(t.path("f").c_str(), O_RDONLY);
         return fd >= 0 ? errnoOf(::close(fd)) : errno;
     },
     EIO},
};

TEST_P(FifoInCipherFolder, IsRefusedWithoutWaiting) {
    const std::string fifo = m_locker.cipherdir() + "/" + GetParam().prepare(*this);
    ASSERT_FALSE(HasFailure());
    std::error_code ec;
    fs::permissions(fifo, fs::perms::owner_all, ec);
    ASSERT_TRUE(fs::remove(fifo)) << fifo;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    m_locker.fs().dirCache().Clear();

    auto result = std::async(std::launch::async, [this] { return GetParam().operation(*this); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the server waits in open on the planted FIFO";
        // Let the waiting open through (a writer appears and leaves), so the mount can end.
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
        }
        return;
    }
    EXPECT_EQ(result.get(), GetParam().wantErrno) << std::strerror(GetParam().wantErrno);
}

INSTANTIATE_TEST_SUITE_P(Cases, FifoInCipherFolder, ::testing::ValuesIn(kFifoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cryptfs::testing
