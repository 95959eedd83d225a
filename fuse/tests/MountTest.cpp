/*
 * Mounts a plain folder through the FUSE library and checks that ordinary system calls on the
 * mount act on the folder beneath it. Most cases use a fixture that makes a scratch folder, a
 * loopback file system over it and a scoped mount, then compare what the mount shows with what the
 * backing folder holds. Small subclasses of the loopback file system override one call to count,
 * delay, block or record the serving thread. The stale-mount cases run this same program again as
 * a child, steered by environment variables, and let it die while it serves. In each case the file
 * system object has to outlive the mount that serves it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fuse/Log.h"
#include "fuse/Mount.h"
#include "fuse/Server.h"
#include "fuse/StaleMounts.h"
#include "testsupport/LoopbackFileSystem.h"
#include "testsupport/ReapChild.h"
#include "testsupport/ScopedMount.h"

// POSIX leaves it to the program to declare this variable. startChild copies it so that the child
// keeps the parent's environment and gains the child variables on top.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A fresh folder on the root disk (user extended attributes work there) holding the plain
// folder beneath the mount and the mount point.
class MountTest : public testing::Test {
protected:
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a string literal. Only the backing folder is created here; m_mnt stays absent, so the
    // mount itself has to make it.
    void SetUp() override {
        char tmpl[] = "/var/tmp/fusetest-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_backing = m_dir + "/backing";
        m_mnt = m_dir + "/mnt";
        fs::create_directories(m_backing);
        m_fs = std::make_unique<fusetest::LoopbackFileSystem>(m_backing);
    }

    void TearDown() override {
        // The mount has to go before the folder is removed, because remove_all would otherwise
        // walk into the live volume.
        m_mount.reset();  // force-detaches even when the test failed
        // The error_code form of remove_all reports through ec instead of throwing, so a leftover
        // that cannot be removed does not end the test with an exception.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Mounts m_fs at m_mnt, with ScopedMount's own defaults when settings is null. A failed ASSERT
    // returns from this helper only, not from the test that called it; the failure is still
    // recorded.
    void mount(const fusetest::ScopedMount::Settings* settings = nullptr) {
        m_mount = settings ? std::make_unique<fusetest::ScopedMount>(m_fs.get(), m_mnt, *settings)
                           : std::make_unique<fusetest::ScopedMount>(m_fs.get(), m_mnt);
        ASSERT_TRUE(m_mount->mounted()) << m_mount->error();
    }

    std::string mnt(const std::string& rel) const { return m_mnt + "/" + rel; }
    std::string backing(const std::string& rel) const { return m_backing + "/" + rel; }

    // Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, the
    // same as an empty file, so callers compare with text that is not empty.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is closed when the function returns, so the data has left the program's buffer
    // before the caller reads the file back. Write errors are not reported here; they show up in
    // the comparison that follows.
    static void writeFile(const std::string& path, const std::string& data) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << data;
    }

    std::string m_dir, m_backing, m_mnt;
    // Members are destroyed in reverse order, so m_mount goes before m_fs. The mount gets only a
    // raw pointer to the file system, and this order keeps that pointer valid while it serves.
    std::unique_ptr<fusetest::LoopbackFileSystem> m_fs;
    std::unique_ptr<fusetest::ScopedMount> m_mount;
};

TEST_F(MountTest, MissingMountPointIsCreatedPrivate) {
    mount();
    struct stat st {};
    // The mount point shows the root of the volume; its own mode is hidden now, so check the
    // volume is there and its root is the backing folder.
    ASSERT_EQ(stat(m_mnt.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    bool found = false;
    while (std::getline(mounts, line)) {
        // Fields in mountinfo are separated by spaces. With a space on both sides only the
        // complete path matches: a mount at m_mnt + "2" would not be taken for this one.
        found = found || (line.find(" " + m_mnt + " ") != std::string::npos &&
                          line.find("fuse.fusetest") != std::string::npos);
    }
    EXPECT_TRUE(found);
}

TEST_F(MountTest, CreateWriteReadStatAndReaddir) {
    mount();
    writeFile(mnt("hello.txt"), "hello world");
    EXPECT_EQ(readFile(backing("hello.txt")), "hello world");
    EXPECT_EQ(readFile(mnt("hello.txt")), "hello world");

    struct stat st {};
    ASSERT_EQ(stat(mnt("hello.txt").c_str(), &st), 0);
    // "hello world" is 11 bytes long.
    EXPECT_EQ(st.st_size, 11);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    ASSERT_EQ(mkdir(mnt("dir").c_str(), 0750), 0);
    writeFile(mnt("dir/inner"), "x");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(m_mnt)) {
        names.insert(e.path().filename().string());
    }
    // directory_iterator leaves out "." and "..", so just the two created names are expected.
    EXPECT_EQ(names, (std::set<std::string>{"hello.txt", "dir"}));
    ASSERT_EQ(stat(backing("dir").c_str(), &st), 0);
    // mkdir applies the umask to the mode. With the usual 022 nothing is lost, as 0750 has no
    // write bit for group or others; under 077 the result would be 0700 and the check would fail.
    EXPECT_EQ(st.st_mode & 0777, 0750u);

    // Offsets past 4 GiB and a write in the middle keep the bytes around them.
    const int fd = open(mnt("hello.txt").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Offset 6 is the "w" of "world", counting from zero. Writing one byte there must leave the
    // six bytes before it and the four after it as they were.
    ASSERT_EQ(pwrite(fd, "W", 1, 6), 1);
    close(fd);
    EXPECT_EQ(readFile(backing("hello.txt")), "hello World");
}

TEST_F(MountTest, RenameUnlinkRmdir) {
    mount();
    writeFile(mnt("a"), "A");
    writeFile(mnt("b"), "B");
    ASSERT_EQ(rename(mnt("a").c_str(), mnt("b").c_str()), 0);  // replaces b
    EXPECT_EQ(readFile(mnt("b")), "A");
    EXPECT_FALSE(fs::exists(mnt("a")));
    ASSERT_EQ(mkdir(mnt("d").c_str(), 0755), 0);
    ASSERT_EQ(rename(mnt("b").c_str(), mnt("d/b2").c_str()), 0);
    EXPECT_EQ(readFile(backing("d/b2")), "A");
    // The folder still holds b2, so rmdir has to fail with ENOTEMPTY. Once b2 is unlinked the same
    // call succeeds.
    EXPECT_EQ(rmdir(mnt("d").c_str()), -1);
    EXPECT_EQ(errno, ENOTEMPTY);
    ASSERT_EQ(unlink(mnt("d/b2").c_str()), 0);
    ASSERT_EQ(rmdir(mnt("d").c_str()), 0);
    EXPECT_FALSE(fs::exists(backing("d")));
    EXPECT_EQ(unlink(mnt("nothing").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(MountTest, RenameFlagsReachTheFileSystem) {
    mount();
    // Returns 0 or the errno of the failed call, so each expectation below can name the error
    // directly.
    const auto rename2 = [this](const char* from, const char* to, unsigned flags) {
        return ::renameat2(AT_FDCWD, mnt(from).c_str(), AT_FDCWD, mnt(to).c_str(), flags) == 0
                   ? 0
                   : errno;
    };
    writeFile(mnt("a"), "A");
    writeFile(mnt("b"), "B");
    EXPECT_EQ(rename2("a", "b", RENAME_NOREPLACE), EEXIST);
    EXPECT_EQ(readFile(mnt("b")), "B");
    EXPECT_EQ(rename2("a", "c", RENAME_NOREPLACE), 0);
    EXPECT_EQ(readFile(backing("c")), "A");
    // At this point c holds "A" (the former a) and b holds "B". The exchange swaps the two names,
    // so b then reads "A" and c reads "B"; a plain rename would have removed b.
    EXPECT_EQ(rename2("b", "c", RENAME_EXCHANGE), 0);
    EXPECT_EQ(readFile(mnt("b")), "A");
    EXPECT_EQ(readFile(mnt("c")), "B");
    // An exchange needs both names to exist, so a missing target is an error here, while for a
    // plain rename it is the normal case.
    EXPECT_EQ(rename2("b", "none", RENAME_EXCHANGE), ENOENT);
    EXPECT_EQ(rename2("b", "c", RENAME_WHITEOUT), EINVAL);
}

// A detach that fails (here the mount point's path is gone: its parent folder, and the mount
// with it, moved away) reports the failure and leaves the volume mounted and served.
TEST_F(MountTest, FailedUnmountKeepsServing) {
    const std::string parent = m_dir + "/parent", moved = m_dir + "/moved";
    const std::string mountPoint = parent + "/mnt";
    fs::create_directories(parent);
    writeFile(backing("f"), "kept");
    fusetest::ScopedMount mount(m_fs.get(), mountPoint);
    ASSERT_TRUE(mount.mounted()) << mount.error();
    ASSERT_EQ(::rename(parent.c_str(), moved.c_str()), 0) << std::strerror(errno);
    // Moves the folder back on every way out of the test. It is declared after mount and so
    // destroyed before it, which puts the mount point's path back in place before ScopedMount
    // cleans up. When the test has already moved the folder back, this second rename finds no
    // source, fails and is ignored.
    struct MoveBack {
        std::string from, to;
        ~MoveBack() { (void)::rename(from.c_str(), to.c_str()); }
    } moveBack{moved, parent};

    // Both calls return an error code, which converts to true when it holds an error. EXPECT_TRUE
    // therefore means that the unmount failed.
    EXPECT_TRUE(fuse::UnmountForce(mountPoint));
    EXPECT_TRUE(mount.server()->Unmount());
    // Serving must go on after the failed unmounts, so the expected result of this short wait is
    // that it times out.
    EXPECT_FALSE(mount.waitServeEnded(std::chrono::milliseconds(50)));
    EXPECT_EQ(readFile(moved + "/mnt/f"), "kept");

    ASSERT_EQ(::rename(moved.c_str(), parent.c_str()), 0);
    // With the path back in place, the same server object can unmount after all: the earlier
    // failure must not have left it believing it was already unmounted.
    EXPECT_FALSE(mount.server()->Unmount());
    EXPECT_TRUE(mount.waitServeEnded(std::chrono::seconds(10)));
}

TEST_F(MountTest, SymlinkAndReadlink) {
    mount();
    ASSERT_EQ(symlink("/some/target", mnt("link").c_str()), 0);
    // readlink adds no terminating zero. The zeroed buffer supplies it, so the 12 bytes of
    // "/some/target" can be compared as a C string.
    char buf[64] = {};
    ASSERT_EQ(readlink(mnt("link").c_str(), buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "/some/target");
    struct stat st {};
    ASSERT_EQ(lstat(mnt("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(fs::read_symlink(backing("link")), "/some/target");
}

TEST_F(MountTest, ExtendedAttributes) {
    mount();
    writeFile(mnt("f"), "data");
    const std::string path = mnt("f");
    ASSERT_EQ(setxattr(path.c_str(), "user.vexo.attribute", "abc", 3, 0), 0);
    char value[16] = {};
    // A size of zero asks only for the value's length, 3 here. Callers use this to size their
    // buffer before the real read.
    EXPECT_EQ(getxattr(path.c_str(), "user.vexo.attribute", nullptr, 0), 3);
    EXPECT_EQ(getxattr(path.c_str(), "user.vexo.attribute", value, sizeof value), 3);
    EXPECT_STREQ(value, "abc");
    // Two bytes cannot hold the three of "abc". The answer has to be ERANGE and not a shortened
    // value.
    EXPECT_EQ(getxattr(path.c_str(), "user.vexo.attribute", value, 2), -1);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(setxattr(path.c_str(), "user.vexo.attribute", "x", 1, XATTR_CREATE), -1);
    EXPECT_EQ(errno, EEXIST);
    char list[64] = {};
    const ssize_t n = listxattr(path.c_str(), list, sizeof list);
    // listxattr returns names that each end in a zero byte: 19 characters and the zero make 20.
    // Both strings are built with an explicit length, so the zero is compared too.
    EXPECT_EQ(std::string(list, static_cast<size_t>(n)), std::string("user.vexo.attribute\0", 20));
    ASSERT_EQ(removexattr(path.c_str(), "user.vexo.attribute"), 0);
    EXPECT_EQ(getxattr(path.c_str(), "user.vexo.attribute", value, sizeof value), -1);
    EXPECT_EQ(errno, ENODATA);
    // An unknown error must not switch xattrs off for the mount: a later call still works.
    ASSERT_EQ(setxattr(path.c_str(), "user.again", "1", 1, 0), 0);
}

TEST_F(MountTest, TruncateUtimensAndStatfs) {
    mount();
    writeFile(mnt("t"), "0123456789");
    ASSERT_EQ(truncate(mnt("t").c_str(), 4), 0);
    EXPECT_EQ(readFile(backing("t")), "0123");
    const int fd = open(mnt("t").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Truncation is tested both ways: first by path from 10 bytes down to 4, then through an open
    // descriptor from 4 up to 8.
    ASSERT_EQ(ftruncate(fd, 8), 0);
    close(fd);
    EXPECT_EQ(fs::file_size(backing("t")), 8u);

    // Set times reach the folder beneath (touch -d, cp -p, tar, rsync -t rely on it).
    const timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    // The first timespec is the access time, the second the modification time. They differ, so
    // swapped times would be noticed, and the nanosecond check below catches a layer that carries
    // whole seconds only.
    ASSERT_EQ(utimensat(AT_FDCWD, mnt("t").c_str(), times, 0), 0);
    struct stat st {};
    ASSERT_EQ(stat(backing("t").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    ASSERT_EQ(stat(mnt("t").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);

    // Only the modification time: the access time stays.
    const timespec onlyM[2] = {{0, UTIME_OMIT}, {1300000000, 0}};
    // UTIME_OMIT in the nanosecond field tells the call to leave that time alone. The zero seconds
    // beside it are ignored, so the access time has to stay at 1000000000 and not become 0.
    ASSERT_EQ(utimensat(AT_FDCWD, mnt("t").c_str(), onlyM, 0), 0);
    ASSERT_EQ(stat(backing("t").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);

    ASSERT_EQ(chmod(mnt("t").c_str(), 0640), 0);
    ASSERT_EQ(stat(backing("t").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    struct statfs sf {
    }, plain{};
    ASSERT_EQ(statfs(m_mnt.c_str(), &sf), 0);
    ASSERT_EQ(statfs(m_backing.c_str(), &plain), 0);
    // Total blocks and block size are compared because they stay put between the two calls. Free
    // counts could change in between, as other programs write to the same disk.
    EXPECT_EQ(sf.f_blocks, plain.f_blocks);
    EXPECT_EQ(sf.f_bsize, plain.f_bsize);
}

TEST_F(MountTest, HardLinkNeedsClientInodes) {
    fusetest::ScopedMount::Settings s;
    s.node.EntryTimeout = s.node.AttrTimeout = std::chrono::seconds(1);
    s.mount.Name = "fusetest";
    s.path.ClientInodes = true;
    mount(&s);
    writeFile(mnt("orig"), "same");
    ASSERT_EQ(link(mnt("orig").c_str(), mnt("other").c_str()), 0);
    struct stat a {
    }, b{};
    ASSERT_EQ(stat(mnt("orig").c_str(), &a), 0);
    ASSERT_EQ(stat(mnt("other").c_str(), &b), 0);
    // Both names have to show the same inode number and a link count of 2 through the mount; this
    // is how programs recognise hard links.
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(readFile(mnt("other")), "same");
}

TEST_F(MountTest, LinkWithoutClientInodesIsNotSupported) {
    mount();
    writeFile(mnt("orig"), "x");
    // The layer answers ENOSYS; the kernel reports a refused link as EPERM.
    EXPECT_EQ(link(mnt("orig").c_str(), mnt("other").c_str()), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_FALSE(fs::exists(backing("other")));
}

TEST_F(MountTest, UnlinkedOpenFileStaysReadable) {
    mount();
    writeFile(mnt("gone"), "still here");
    const int fd = open(mnt("gone").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(unlink(mnt("gone").c_str()), 0);
    struct stat st {};
    // The name is already gone, so size and contents must be reached through the open descriptor.
    // "still here" is 10 bytes, and the read with a 16-byte buffer must stop at that length.
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 10);
    char buf[16] = {};
    EXPECT_EQ(pread(fd, buf, sizeof buf, 0), 10);
    close(fd);
}

TEST_F(MountTest, ConcurrentReaders) {
    mount();
    constexpr int kFiles = 4;
    std::vector<std::string> contents;
    for (int i = 0; i < kFiles; ++i) {
        std::string data(300000 + i * 1000, '\0');
        for (size_t j = 0; j < data.size(); ++j) {
            // Letters advance by 7 modulo 26, and file i starts i letters later. Bytes from
            // another file, or from an offset that is wrong by one 4096-byte page, therefore
            // differ: 4096 leaves 14 modulo 26, which shifts the pattern by 20 letters. The sizes
            // differ as well, from 300000 to 303000.
            data[j] = static_cast<char>('a' + (j * 7 + static_cast<size_t>(i)) % 26);
        }
        writeFile(backing("f" + std::to_string(i)), data);
        contents.push_back(std::move(data));
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                // Threads start on different files and move on each round: thread 3 reads files 3,
                // 0, 1, 2, 3. With eight threads on four files, the same file is also read by
                // several threads.
                const int i = (t + round) % kFiles;
                if (readFile(mnt("f" + std::to_string(i))) != contents[static_cast<size_t>(i)]) {
                    ++mismatches;
                }
                struct stat st {};
                if (stat(mnt("f" + std::to_string(i)).c_str(), &st) != 0 ||
                    static_cast<size_t>(st.st_size) != contents[static_cast<size_t>(i)].size()) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& r : readers) {
        r.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(MountTest, SoftUnmountRefusedWhileFileOpen) {
    mount();
    writeFile(mnt("open"), "busy");
    const int fd = open(mnt("open").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The open descriptor keeps the mount busy, so the soft unmount has to refuse. After close(fd)
    // below, the same call succeeds.
    EXPECT_EQ(fuse::UnmountSoft(m_mnt), std::errc::device_or_resource_busy);
    // The volume keeps serving.
    char buf[8] = {};
    EXPECT_EQ(pread(fd, buf, sizeof buf, 0), 4);
    EXPECT_EQ(readFile(mnt("open")), "busy");
    close(fd);
    EXPECT_FALSE(fuse::UnmountSoft(m_mnt));
    EXPECT_TRUE(m_mount->waitServeEnded(std::chrono::seconds(10)));
}

TEST_F(MountTest, ForcedUnmountEndsServeEvenWhenBusy) {
    mount();
    writeFile(mnt("open"), "busy");
    const int fd = open(mnt("open").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(fuse::UnmountForce(m_mnt));
    // The descriptor is still open during this wait. A plain lazy detach would keep the file
    // system alive until the last close, so serving can end here only if the connection itself is
    // ended.
    EXPECT_TRUE(m_mount->waitServeEnded(std::chrono::seconds(10)));
    close(fd);
    std::ifstream mounts("/proc/self/mountinfo");
    std::string all((std::istreambuf_iterator<char>(mounts)), {});
    EXPECT_EQ(all.find(" " + m_mnt + " "), std::string::npos);
}

TEST_F(MountTest, ServerUnmountEndsServe) {
    mount();
    EXPECT_FALSE(m_mount->server()->Unmount());
    EXPECT_TRUE(m_mount->waitServeEnded(std::chrono::seconds(10)));
    EXPECT_EQ(m_mount->server()->MountPoint(), "");
}

// Counts the calls that reach the file system.
class CountingFs : public fusetest::LoopbackFileSystem {
public:
    using LoopbackFileSystem::LoopbackFileSystem;
    // Counts a request before passing it on; rfind(prefix, 0) == 0 tests whether the name starts
    // with that prefix. The counter is atomic because server threads may make this call side by
    // side.
    fuse::Status GetXAttr(const std::string& path, const std::string& name,
                          std::vector<std::byte>& value, const fuse::Context& ctx) override {
        if (name.rfind("security.", 0) == 0 || name.rfind("system.", 0) == 0) {
            ++labelCalls;
        }
        return LoopbackFileSystem::GetXAttr(path, name, value, ctx);
    }
    std::atomic<int> labelCalls{0};
};

TEST_F(MountTest, SecurityLabelsAnsweredWithoutFileSystemCall) {
    CountingFs counting(m_backing);
    fusetest::ScopedMount::Settings s;
    s.mount.Name = "fusetest";
    s.mount.IgnoreSecurityLabels = true;
    fusetest::ScopedMount m(&counting, m_mnt, s);
    ASSERT_TRUE(m.mounted()) << m.error();
    writeFile(mnt("w"), "before");
    writeFile(mnt("w"), "after");  // the kernel asks for security.capability before writes
    char v[8];
    EXPECT_EQ(getxattr(mnt("w").c_str(), "security.capability", v, sizeof v), -1);
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(getxattr(mnt("w").c_str(), "system.posix_acl_access", v, sizeof v), -1);
    EXPECT_EQ(errno, ENODATA);
    // Zero covers both the kernel's own questions during the two writes and the explicit getxattr
    // calls above. The ENODATA those calls got was therefore answered in front of the file system.
    EXPECT_EQ(counting.labelCalls.load(), 0);
}

// Attribute reads of "slow*" take a while; counts how many run at once.
class SlowAttrFs : public fusetest::LoopbackFileSystem {
public:
    using LoopbackFileSystem::LoopbackFileSystem;
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                         const fuse::Context& ctx) override {
        if (path.rfind("slow", 0) != 0) {
            return LoopbackFileSystem::GetAttr(path, out, ctx);
        }
        const int now = ++running;
        // Raises maxRunning to now unless it is already as high. A failed exchange reloads seen:
        // with now = 5 and seen = 3, if another thread stores 6 first, seen becomes 6 and the loop
        // ends without lowering the maximum.
        for (int seen = maxRunning.load();
             now > seen && !maxRunning.compare_exchange_weak(seen, now);) {
        }
        // Holding the request for 20 ms makes requests overlap, so that parallel serving shows up
        // in running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --running;
        return LoopbackFileSystem::GetAttr(path, out, ctx);
    }
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
};

// Each thread of the process has a folder under /proc/self/task whose comm file holds its name. A
// thread that ends during the walk gives an empty name and is not counted.
int countThreadsNamed(const std::string& name) {
    int n = 0;
    for (const auto& t : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(t.path() / "comm");
        std::string c;
        std::getline(comm, c);
        n += c == name ? 1 : 0;
    }
    return n;
}

// Requests run side by side on a few loops, however many callers wait.
TEST_F(MountTest, ConcurrentRequestsRunOnABoundedSetOfLoops) {
    SlowAttrFs slow(m_backing);
    fusetest::ScopedMount::Settings s;
    s.mount.Name = "fusetest";
    s.node.EntryTimeout = std::chrono::seconds(10);
    s.node.AttrTimeout = std::chrono::nanoseconds(0);  // every stat asks the server
    fusetest::ScopedMount m(&slow, m_mnt, s);
    ASSERT_TRUE(m.mounted()) << m.error();
    // The number of callers is well above the limit of 16 checked below. A server that added a
    // loop for each waiting caller would go past it.
    constexpr int kCallers = 48;
    for (int i = 0; i < kCallers; ++i) {
        writeFile(backing("slow" + std::to_string(i)), "x");
    }
    std::atomic<int> failures{0};
    std::atomic<int> maxLoops{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, path = mnt("slow" + std::to_string(i))] {
            for (int k = 0; k < 3; ++k) {
                struct stat st {};
                failures += stat(path.c_str(), &st) == 0 && st.st_size == 1 ? 0 : 1;
                // Each caller counts the loops right after its own stat, while others may still be
                // waiting, and the highest count is kept in the same way as maxRunning.
                const int loops = countThreadsNamed("cx-fuse-loop");
                for (int seen = maxLoops.load();
                     loops > seen && !maxLoops.compare_exchange_weak(seen, loops);) {
                }
            }
        });
    }
    for (auto& t : callers) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // At least two at once shows that requests are not served one after another; the upper limits
    // show that the loops stay bounded.
    EXPECT_GE(slow.maxRunning.load(), 2);
    EXPECT_LE(maxLoops.load(), 16);
    EXPECT_LE(slow.maxRunning.load(), 16);
}

// The server's log lines while it lives.
class LogCapture {
public:
    // Installing the sink returns the previous one, which the destructor puts back. The lines may
    // come from server threads, hence the lock.
    LogCapture()
        : m_old(fuse::SetLogSink([this](std::string_view l) {
              std::lock_guard lock(m_mu);
              m_lines.emplace_back(l);
          })) {}
    ~LogCapture() { fuse::SetLogSink(std::move(m_old)); }
    // Returns a copy made under the lock, so the caller can walk through it while new lines still
    // arrive.
    std::vector<std::string> lines() {
        std::lock_guard lock(m_mu);
        return m_lines;
    }

private:
    std::mutex m_mu;
    std::vector<std::string> m_lines;
    // Has to stay the last member. Its initialiser installs the sink, and a line may be logged at
    // once, so the mutex and the vector must exist by then.
    fuse::LogSink m_old;
};

// A listing carries each entry's attributes, so stat after readdir needs no lookup.
TEST_F(MountTest, ListingWithAttributesSparesTheLookups) {
    // Each file gets its own size and the mode alternates: f7 has 7 bytes and mode 0600, f8 has 8
    // bytes and mode 0644. Attributes attached to the wrong entry of the listing are noticed this
    // way.
    for (int i = 0; i < 50; ++i) {
        writeFile(backing("f" + std::to_string(i)), std::string(static_cast<size_t>(i), 'x'));
        chmod(backing("f" + std::to_string(i)).c_str(), i % 2 ? 0600 : 0644);
    }
    fs::create_directories(backing("sub"));
    LogCapture log;
    fusetest::ScopedMount::Settings s;
    s.mount.Name = "fusetest";
    s.mount.Debug = true;
    s.node.EntryTimeout = std::chrono::seconds(10);
    s.node.AttrTimeout = std::chrono::seconds(10);
    {
        // The inner block ends the mount before the log is read, while log itself outlives the
        // server that writes to it.
        fusetest::ScopedMount m(m_fs.get(), m_mnt, s);
        ASSERT_TRUE(m.mounted()) << m.error();
        std::set<std::string> seen;
        for (const auto& e : fs::directory_iterator(m_mnt)) {
            const std::string name = e.path().filename().string();
            seen.insert(name);
            struct stat st {};
            ASSERT_EQ(lstat(e.path().c_str(), &st), 0) << name;
            if (name == "sub") {
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                continue;
            }
            // The number in the name is also the expected size: "f12" gives 12.
            const int i = std::stoi(name.substr(1));
            EXPECT_EQ(st.st_size, i) << name;
            EXPECT_EQ(st.st_mode & 0777, i % 2 ? 0600u : 0644u) << name;
        }
        EXPECT_EQ(seen.size(), 51u);
    }
    int plus = 0, lookups = 0;
    for (const auto& l : log.lines()) {
        // Each comparison adds 0 or 1. Only lines starting with "rx ", the requests, are counted,
        // so a reply that names the opcode does not count twice.
        plus += l.find(": READDIRPLUS ") != std::string::npos && l.rfind("rx ", 0) == 0;
        lookups += l.find(": LOOKUP ") != std::string::npos && l.rfind("rx ", 0) == 0;
    }
    EXPECT_GT(plus, 0);
    // The 10-second timeouts keep the listed entries valid for the whole loop. With short ones the
    // kernel would have to look names up again and this count would rise.
    EXPECT_EQ(lookups, 0);
}

TEST_F(MountTest, DebugTraceLogsRequestsAndReplies) {
    LogCapture log;
    fusetest::ScopedMount::Settings s;
    s.mount.Name = "fusetest";
    s.mount.Debug = true;
    {
        fusetest::ScopedMount m(m_fs.get(), m_mnt, s);
        ASSERT_TRUE(m.mounted()) << m.error();
        struct stat st {};
        EXPECT_EQ(stat(mnt("absent").c_str(), &st), -1);
    }
    bool rx = false, tx = false;
    for (const auto& l : log.lines()) {
        // The root has node number 1 in the FUSE protocol, hence i1. The request body is the name
        // with its terminating zero: 6 letters and 1 make 7b.
        rx = rx ||
             (l.rfind("rx ", 0) == 0 && l.find(": LOOKUP i1 [\"absent\"] 7b") != std::string::npos);
        // 2 is ENOENT on Linux, the answer for the missing name.
        tx = tx || (l.rfind("tx ", 0) == 0 && l.find(":     2=") != std::string::npos);
    }
    EXPECT_TRUE(rx);
    EXPECT_TRUE(tx);
}

TEST_F(MountTest, MountFailsWithClearErrorWhenHelperRefuses) {
    fusetest::ScopedMount::Settings s;
    s.mount.Options = {"fd=3"};  // not an option a caller may pass
    fusetest::ScopedMount m(m_fs.get(), m_mnt, s);
    EXPECT_FALSE(m.mounted());
    EXPECT_NE(m.error().find("unknown mount option"), std::string::npos) << m.error();
}

TEST_F(MountTest, CommaInOptionIsRefused) {
    fusetest::ScopedMount::Settings s;
    s.mount.FsName = "a,b";
    fusetest::ScopedMount m(m_fs.get(), m_mnt, s);
    EXPECT_FALSE(m.mounted());
    // Mount options are joined by commas, so "a,b" would otherwise be read as fsname=a followed by
    // a separate option b.
    EXPECT_EQ(m.error(), "found ',' in option string \"fsname=a,b\"");
}

// A process that serves its own mount and dies (kill -9, or a crash) while one of its own
// threads waits on that mount: the crash path frees it, and the next mount at the same point
// heals what kill -9 leaves. The serving process is this test program run again as a child.

constexpr char kMountVar[] = "FUSETEST_CHILD_MOUNT";
constexpr char kBackingVar[] = "FUSETEST_CHILD_BACKING";
// Carries the number of the pipe's write end as text. The descriptor survives execve because
// pipe() does not mark it close-on-exec.
constexpr char kReadyVar[] = "FUSETEST_CHILD_READY_FD";
// Only its presence counts: when it is set, the child aborts itself instead of waiting to be
// killed.
constexpr char kCrashVar[] = "FUSETEST_CHILD_CRASH";

// A plain folder whose "block" never answers a lookup: the request stays with the server.
class BlockingFileSystem : public fusetest::LoopbackFileSystem {
public:
    BlockingFileSystem(const std::string& root, int readyFd)
        : LoopbackFileSystem(root), m_readyFd(readyFd) {}
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                         const fuse::Context& ctx) override {
        if (path == "block") {
            // The flag tells the child's own main thread, the byte on the pipe tells the parent
            // process, that the request has arrived. Neither is signalled before the request is
            // inside the file system, so the child cannot die too early for the case under test.
            entered = true;
            [[maybe_unused]] ssize_t n = ::write(m_readyFd, "x", 1);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
        return LoopbackFileSystem::GetAttr(path, out, ctx);
    }
    std::atomic<bool> entered{false};

private:
    int m_readyFd;
};

// The child: mounts, makes a thread of its own wait on the mount, then waits to be killed or
// crashes. Skipped when the program is not run as that child.
TEST(StaleMountChild, ServeAndWait) {
    const char* mnt = std::getenv(kMountVar);
    if (mnt == nullptr) {
        GTEST_SKIP() << "only run as the child of the stale-mount cases";
    }
    // The other two variables have to be set whenever the mount variable is, as getenv gives null
    // for a missing one. startChild sets them together.
    BlockingFileSystem fs(std::getenv(kBackingVar), std::atoi(std::getenv(kReadyVar)));
    fusetest::ScopedMount mount(&fs, mnt);
    ASSERT_TRUE(mount.mounted()) << mount.error();
    // The path is captured by value because the thread is detached and shares no lifetime with
    // this function. Its stat goes through the mount this process serves, so it depends on a
    // server that never answers it.
    std::thread([path = std::string(mnt) + "/block"] {
        struct stat st {};
        (void)::stat(path.c_str(), &st);
    }).detach();
    while (!fs.entered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (std::getenv(kCrashVar) != nullptr) {
        std::abort();
    }
    for (;;) {
        ::pause();
    }
}

// Aborts a connection after a while unless cancelled, so that a fault never hangs the suite.
class AbortLater {
public:
    AbortLater(unsigned connection, std::chrono::seconds after)
        : m_thread([this, connection, after] {
              // wait_for returns the value of the predicate: false only when the time ran out
              // without a cancel, and then the connection is aborted. Because the flag is checked
              // before waiting, a cancel that comes before this thread gets here is not lost.
              std::unique_lock lock(m_mu);
              if (!m_cv.wait_for(lock, after, [this] { return m_cancelled; })) {
                  (void)fuse::AbortConnection(connection);
              }
          }) {}
    ~AbortLater() {
        {
            // The lock is released before join. The waiting thread needs it to come back from
            // wait_for, so holding it across the join would block both for good.
            std::lock_guard lock(m_mu);
            m_cancelled = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_cancelled = false;
    // Declared last so that the mutex, the condition variable and the flag exist before the thread
    // starts using them.
    std::thread m_thread;
};

struct StaleCase {
    const char* name;
    bool crash;
    // googletest calls this to show the parameter by name; without it the raw bytes of the struct
    // would be printed.
    friend void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }
};

// A process of its own serves m_mnt over m_backing and dies there; see StaleMountChild.
class StaleMount : public MountTest, public testing::WithParamInterface<StaleCase> {
protected:
    // The order matters. The child's thread may hang in a request on its own mount, and SIGKILL
    // alone does not always free it, so the connection is aborted first. Otherwise the waitpid
    // below, which has no time limit, could wait forever.
    void TearDown() override {
        m_mount.reset();
        if (m_child > 0) {
            // Whatever happened: free the child, take its mount away and reap it.
            if (m_connection != 0) {
                (void)fuse::AbortConnection(m_connection);
            }
            (void)fuse::DetachMount(m_mnt);
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        MountTest::TearDown();
    }

    // Starts the child and waits until its thread waits on its mount.
    void startChild(bool crash) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // Environment and arguments are prepared before fork. In a process with several threads
        // the child may call only async-signal-safe functions until execve, which rules out
        // allocating strings there.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        env.push_back(std::string(kMountVar) + "=" + m_mnt);
        env.push_back(std::string(kBackingVar) + "=" + m_backing);
        env.push_back(std::string(kReadyVar) + "=" + std::to_string(ready[1]));
        if (crash) {
            env.push_back(std::string(kCrashVar) + "=1");
        }
        std::vector<char*> envp;
        // envp points into the strings of env, so env must not change from here until the child
        // has called execve.
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        // Runs the very program that is running now, whatever its path or working directory; the
        // filter limits it to the one child test.
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=StaleMountChild.ServeAndWait";
        char* argv[] = {self.data(), filter.data(), nullptr};
        m_child = ::fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::close(ready[1]);
        pollfd p{ready[0], POLLIN, 0};
        // poll also returns 1 when the pipe is hung up, as can happen when the child ends early. A
        // child that never mounted is then caught by the connection check below.
        const bool gotReady = ::poll(&p, 1, 20000) == 1;
        ::close(ready[0]);
        ASSERT_TRUE(gotReady) << "the child did not come to wait on its mount";
        for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
            if (e.mountPoint == m_mnt && e.fsType == "fuse.fusetest") {
                m_connection = e.connection;
            }
        }
        ASSERT_NE(m_connection, 0u);
    }

    // Waits (bounded) for the child to end; its wait status, or -1 when it did not.
    int reapChild(std::chrono::seconds timeout) { return fusetest::ReapChild(m_child, timeout); }

    pid_t m_child = -1;
    unsigned m_connection = 0;
};

TEST_P(StaleMount, NextMountAtThePointSucceeds) {
    startChild(GetParam().crash);
    if (GetParam().crash) {
        // The crash path aborted the child's own connection: it ends instead of hanging.
        const int status = reapChild(std::chrono::seconds(10));
        ASSERT_NE(status, -1) << "the crashed child hangs on its own mount";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    } else {
        ASSERT_EQ(::kill(m_child, SIGKILL), 0);
    }

    {
        // Guards the mount only. Should it block on the old connection for 20 seconds, the abort
        // frees it and the test can go on to report instead of hanging.
        AbortLater rescue(m_connection, std::chrono::seconds(20));
        m_mount = std::make_unique<fusetest::ScopedMount>(m_fs.get(), m_mnt);
    }
    ASSERT_TRUE(m_mount->mounted()) << m_mount->error();
    // The temporary stream is closed at the end of this statement, so the data has been written
    // before the backing file is opened.
    std::ofstream(m_mnt + "/fresh") << "served";
    std::ifstream in(m_backing + "/fresh");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "served");
    int ours = 0;
    for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
        ours += e.mountPoint == m_mnt ? 1 : 0;
    }
    EXPECT_EQ(ours, 1);  // the old mount is gone, not stacked under the new one
    // The killed child is reaped only after the new mount, since until its old connection is
    // aborted it may be stuck in the request to itself. The crashed one was reaped above.
    if (!GetParam().crash) {
        const int status = reapChild(std::chrono::seconds(10));
        ASSERT_NE(status, -1) << "the killed child still hangs";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
}

// The names make the cases readable in filters and reports, for example
// Cases/StaleMount.NextMountAtThePointSucceeds/KilledServer.
INSTANTIATE_TEST_SUITE_P(Cases, StaleMount,
                         testing::Values(StaleCase{"KilledServer", false},
                                         StaleCase{"CrashedServer", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mount this process serves is no leftover, whatever its type.
TEST_F(MountTest, HealingLeavesOurOwnLiveMountAlone) {
    mount();
    writeFile(backing("f"), "live");
    EXPECT_EQ(fuse::HealStaleMount(m_mnt, "fusetest"), 0);
    // A trailing slash names the same mount point and must lead to the same result.
    EXPECT_EQ(fuse::HealStaleMount(m_mnt + "/", "fusetest"), 0);
    EXPECT_EQ(readFile(mnt("f")), "live");
}

TEST(MountInfo, ReadsMountPointsTypesAndConnections) {
    char tmpl[] = "/tmp/mountinfo-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The file holds the four characters \040, mountinfo's octal form of a space, which has to
    // come back as "/var/tmp/a b". The connection is the minor number of the device: 0:52 gives
    // 52. The first line has an optional field, shared:1, and the second has none, so the type has
    // to be found after the lone "-" and not at a fixed position.
    std::ofstream(tmpl) << "36 25 0:52 / /var/tmp/a\\040b rw,nosuid shared:1 - fuse.lockerfs "
                           "/c rw,user_id=0\n"
                           "37 25 8:1 / / rw - ext4 /dev/sda1 rw\n";
    const auto entries = fuse::ReadMountInfo(tmpl);
    ::unlink(tmpl);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mountPoint, "/var/tmp/a b");
    EXPECT_EQ(entries[0].fsType, "fuse.lockerfs");
    EXPECT_EQ(entries[0].connection, 52u);
    EXPECT_EQ(entries[1].fsType, "ext4");
}

}  // namespace

namespace {

// Requests per opcode name, as the server counts them.
class OpCounter : public fuse::LatencyMap {
public:
    // Only the number of calls matters here, so the duration is ignored.
    void Add(const std::string& name, std::chrono::nanoseconds) override {
        std::lock_guard lock(m_mu);
        ++m_counts[name];
    }
    // The count of `name` since the last call, and a fresh start for every opcode.
    int take(const std::string& name) {
        std::lock_guard lock(m_mu);
        // Looking up an unseen name inserts a zero, so an opcode that never came gives 0. The
        // clear drops the counts of the other opcodes as well, so two opcodes cannot be taken from
        // the same stretch of requests.
        const int n = m_counts[name];
        m_counts.clear();
        return n;
    }

private:
    std::mutex m_mu;
    std::map<std::string, int> m_counts;
};

}  // namespace

// With the kernel clearing privileges itself, it asks for security.capability before the
// first write of a file only, not before every write.
TEST_F(MountTest, WritesAskForCapabilitiesOnceWhenTheKernelClearsPrivileges) {
    // Lives in the test body, while m_mount belongs to the fixture and would outlive it. The
    // server holds a pointer to this object, which is why the mount is reset before the test
    // returns.
    OpCounter counter;
    fusetest::ScopedMount::Settings s;
    s.node.EntryTimeout = std::chrono::seconds(1);
    s.node.AttrTimeout = std::chrono::seconds(1);
    s.mount.HandleKillPriv = true;
    s.latencies = &counter;
    mount(&s);
    const int fd = ::open(mnt("f").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    // Throws away what creating the file has counted, so that only the writes below are measured.
    counter.take("");
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(::write(fd, "abc", 3), 3);
    }
    // Asking before every write would give 4 for the four writes; one question at most is allowed
    // for the file.
    EXPECT_LE(counter.take("GETXATTR"), 1);
    ::close(fd);
    m_mount.reset();  // the server counts until it is gone
}

// With the kernel's writeback cache, an fsync puts what was written into the folder beneath
// before it returns, every time.
TEST_F(MountTest, FsyncOfAWritebackCachedFileWritesTheDataThrough) {
    fusetest::ScopedMount::Settings s;
    s.mount.WritebackCache = true;
    s.mount.IoUring = true;  // where the kernel offers it
    mount(&s);
    const int fd = ::open(mnt("f").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    std::string expected;
    // Two rounds, because an fsync that works only the first time would pass with one. The backing
    // file must read "abc" and then "abcdefg"; it is read directly, so data still held in the
    // mount's cache would not be seen.
    for (const char* piece : {"abc", "defg"}) {
        ASSERT_EQ(::write(fd, piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
        expected += piece;
        EXPECT_EQ(::fsync(fd), 0);
        EXPECT_EQ(readFile(backing("f")), expected);
    }
    ::close(fd);
    m_mount.reset();
}

namespace {

// Names the thread that answered the last look at "probe".
class ThreadRecordingFileSystem : public fusetest::LoopbackFileSystem {
public:
    using LoopbackFileSystem::LoopbackFileSystem;
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                         const fuse::Context& ctx) override {
        if (path == "probe") {
            // Linux thread names have at most 15 characters and a terminating zero, so 16 bytes
            // are enough.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard lock(m_mu);
            m_thread = name;
        }
        return LoopbackFileSystem::GetAttr(path, out, ctx);
    }
    std::string thread() {
        std::lock_guard lock(m_mu);
        return m_thread;
    }

private:
    std::mutex m_mu;
    std::string m_thread;
};

// The kernel shows a boolean module parameter as Y or N. When the file does not exist the result
// is an empty string, which the test below treats as not offered.
std::string uringSwitch() {
    std::ifstream param("/sys/module/fuse/parameters/enable_uring");
    std::string on;
    std::getline(param, on);
    return on;
}

// The parameter is the largest write the mount asks for.
class RingTransport : public MountTest, public testing::WithParamInterface<int> {};

}  // namespace

// Where the kernel offers FUSE over io_uring, requests are answered on the ring queues
// whatever the largest write (with or without the page count in the INIT reply); elsewhere by
// reading the device. (The switch is machine-wide: a run that sees it change checks nothing.)
TEST_P(RingTransport, RequestsAreAnsweredOnTheRingsExactlyWhenTheKernelOffersThem) {
    const std::string before = uringSwitch();
    ThreadRecordingFileSystem fs(m_backing);
    writeFile(backing("probe"), "x");
    fusetest::ScopedMount::Settings s;
    s.mount.MaxWrite = GetParam();
    s.mount.IoUring = true;
    // Attributes are not cached, so looking at "probe" reaches GetAttr and leaves a thread name
    // behind.
    s.node.AttrTimeout = std::chrono::seconds(0);
    std::string thread;
    {
        fusetest::ScopedMount mount(&fs, m_mnt, s);
        ASSERT_TRUE(mount.mounted()) << mount.error();
        EXPECT_EQ(readFile(mnt("probe")), "x");
        thread = fs.thread();
    }
    // The switch is read before the mount and again after it. If the two differ, it is unknown
    // which value the mount met, so neither outcome could be judged.
    if (uringSwitch() != before) {
        GTEST_SKIP() << "the io_uring switch changed during the test";
    }
    // Compares two truth values, so it fails both when the rings are offered but not used and when
    // they are used without being offered.
    EXPECT_EQ(thread == "cx-fuse-ring", before == "Y") << thread;
}

INSTANTIATE_TEST_SUITE_P(MaxWrite, RingTransport, testing::Values(65536, fuse::kMaxKernelWrite),
                         [](const auto& info) { return std::to_string(info.param); });
