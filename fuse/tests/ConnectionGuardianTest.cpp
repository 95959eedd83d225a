#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "fuse/ConnectionGuardian.h"
#include "fuse/Mount.h"
#include "fuse/StaleMounts.h"
#include "testsupport/LoopbackFileSystem.h"
#include "testsupport/ReapChild.h"
#include "testsupport/ScopedMount.h"

namespace fs = std::filesystem;

namespace {

// A plain folder whose "block" never answers: the request stays with a server thread.
class StuckFileSystem : public fusetest::LoopbackFileSystem {
public:
    using LoopbackFileSystem::LoopbackFileSystem;
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                         const fuse::Context& ctx) override {
        if (path == "block") {
            entered = true;
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
        return LoopbackFileSystem::GetAttr(path, out, ctx);
    }
    std::atomic<bool> entered{false};
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Mount points on the root disk; every mount and child is taken away even when a test fails.
class ConnectionGuardian : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/var/tmp/guardtest-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        for (const char* d : {"backing", "a", "b"}) {
            fs::create_directories(m_dir + "/" + d);
        }
        m_fs = std::make_unique<fusetest::LoopbackFileSystem>(m_dir + "/backing");
    }

    void TearDown() override {
        if (m_stalled > 0) {
            ::kill(m_stalled, SIGCONT);  // a stopped guardian would outlive the test
        }
        m_mountA.reset();
        m_mountB.reset();
        if (m_child > 0) {
            for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
                if (e.mountPoint == point("a") && e.fsType == "fuse.fusetest") {
                    (void)fuse::AbortConnection(e.connection);
                }
            }
            (void)fuse::DetachMount(point("a"));
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
            if (e.mountPoint.rfind(m_dir, 0) == 0) {
                (void)fuse::AbortConnection(e.connection);
                (void)fuse::DetachMount(e.mountPoint);
            }
        }
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string point(const char* name) const { return m_dir + "/" + name; }

    // Forks a child that mounts at "a" a file system that never answers, and makes one of its
    // own threads wait on that mount. The child's guardian pid comes back through the pipe.
    // With `stallGuardian`, the child first mounts "b" to start its guardian and the guardian
    // is stopped before "a" is mounted, so it has not read of "a" when the child dies.
    void startStuckChild(pid_t& childGuardian, bool stallGuardian = false) {
        int report[2];
        int go[2];
        ASSERT_EQ(::pipe(report), 0);
        ASSERT_EQ(::pipe(go), 0);
        const std::string mnt = point("a");
        const std::string other = point("b");
        const std::string backing = m_dir + "/backing";
        m_child = ::fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            ::close(report[0]);
            ::close(go[1]);
            fusetest::LoopbackFileSystem plain(backing);
            std::unique_ptr<fusetest::ScopedMount> first;
            if (stallGuardian) {
                first = std::make_unique<fusetest::ScopedMount>(&plain, other);
                const pid_t guardian = fuse::GuardianPid();
                char resume = 0;
                if (!first->mounted() ||
                    ::write(report[1], &guardian, sizeof guardian) != sizeof guardian ||
                    ::read(go[0], &resume, 1) != 1) {
                    ::_exit(2);
                }
            }
            StuckFileSystem stuck(backing);
            fusetest::ScopedMount mount(&stuck, mnt);
            if (!mount.mounted()) {
                ::_exit(2);
            }
            const pid_t guardian = fuse::GuardianPid();
            std::thread([path = mnt + "/block"] {
                struct stat st {};
                (void)::stat(path.c_str(), &st);
            }).detach();
            while (!stuck.entered) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (::write(report[1], &guardian, sizeof guardian) != sizeof guardian) {
                ::_exit(3);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(report[1]);
        ::close(go[0]);
        const auto readGuardian = [&] {
            pollfd p{report[0], POLLIN, 0};
            return ::poll(&p, 1, 30000) == 1 &&
                   ::read(report[0], &childGuardian, sizeof childGuardian) ==
                       static_cast<ssize_t>(sizeof childGuardian);
        };
        bool ready = true;
        if (stallGuardian) {
            ready = readGuardian() && childGuardian > 0 && ::kill(childGuardian, SIGSTOP) == 0;
            m_stalled = ready ? childGuardian : -1;
            ready = ready && ::write(go[1], "g", 1) == 1;
        }
        ready = ready && readGuardian();
        ::close(report[0]);
        ::close(go[1]);
        ASSERT_TRUE(ready) << "the child did not come to wait on its own mount";
    }

    // Forks a child that mounts at "a" a plain folder and serves it, waiting on nothing of its
    // own mount. The child's guardian pid comes back through the pipe.
    void startServingChild(pid_t& childGuardian) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const std::string mnt = point("a");
        const std::string backing = m_dir + "/backing";
        m_child = ::fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            ::close(report[0]);
            fusetest::LoopbackFileSystem plain(backing);
            fusetest::ScopedMount mount(&plain, mnt);
            const pid_t guardian = fuse::GuardianPid();
            if (!mount.mounted() ||
                ::write(report[1], &guardian, sizeof guardian) != sizeof guardian) {
                ::_exit(2);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(report[1]);
        pollfd p{report[0], POLLIN, 0};
        const bool ready =
            ::poll(&p, 1, 30000) == 1 && ::read(report[0], &childGuardian, sizeof childGuardian) ==
                                             static_cast<ssize_t>(sizeof childGuardian);
        ::close(report[0]);
        ASSERT_TRUE(ready) << "the child did not mount";
    }

    // Kills the child and waits, within a generous bound, for it to end; its status or -1.
    int killChild() {
        if (::kill(m_child, SIGKILL) != 0) {
            return -1;
        }
        return fusetest::ReapChild(m_child, std::chrono::seconds(30));
    }

    // True when nothing serves "a" any more: unmounted, or its connection aborted.
    bool mountAGoneOrAborted() const {
        bool mounted = false;
        for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
            mounted = mounted || e.mountPoint == point("a");
        }
        if (!mounted) {
            return true;
        }
        struct stat st {};
        return ::stat(point("a").c_str(), &st) != 0 && errno == ENOTCONN;
    }

    std::string m_dir;
    std::unique_ptr<fusetest::LoopbackFileSystem> m_fs;
    std::unique_ptr<fusetest::ScopedMount> m_mountA, m_mountB;
    pid_t m_child = -1;
    pid_t m_stalled = -1;
};

TEST_F(ConnectionGuardian, KilledServerWaitingOnItsOwnMountEnds) {
    pid_t guardian = 0;
    ASSERT_NO_FATAL_FAILURE(startStuckChild(guardian));
    EXPECT_NE(guardian, 0);
    const int status = killChild();
    ASSERT_NE(status, -1) << "the killed child hangs on its own mount";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(mountAGoneOrAborted());
}

// The guardian learns of a mount and of its process's death from two descriptors; when both
// are ready at once it must take in the mount before it acts on the death.
TEST_F(ConnectionGuardian, AGuardianThatFellBehindStillAbortsTheNewestMount) {
    pid_t guardian = 0;
    ASSERT_NO_FATAL_FAILURE(startStuckChild(guardian, true));
    ASSERT_GT(guardian, 0);
    ASSERT_EQ(::kill(m_child, SIGKILL), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the death signal is queued
    ASSERT_EQ(::kill(guardian, SIGCONT), 0);
    const int status = fusetest::ReapChild(m_child, std::chrono::seconds(30));
    ASSERT_NE(status, -1) << "the killed child hangs on its own mount";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(mountAGoneOrAborted());
}

// A dead process's guardian that runs late must not abort a newer mount that took the same
// connection number: it aborts through the abort file opened while the old mount was alive.
TEST_F(ConnectionGuardian, ALateGuardianLeavesANewMountOfTheSameNumberAlone) {
    std::ofstream(m_dir + "/backing/f") << "new";
    pid_t guardian = 0;
    ASSERT_NO_FATAL_FAILURE(startServingChild(guardian));
    ASSERT_GT(guardian, 0);
    unsigned old = 0;
    for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
        old = e.mountPoint == point("a") ? e.connection : old;
    }
    ASSERT_NE(old, 0u);
    ASSERT_EQ(::kill(guardian, SIGSTOP), 0);
    m_stalled = guardian;
    // Nothing of the child waits on its mount, so it ends without its guardian.
    ASSERT_EQ(::kill(m_child, SIGKILL), 0);
    const int status = fusetest::ReapChild(m_child, std::chrono::seconds(30));
    ASSERT_NE(status, -1);

    // The next mount takes the place (and, most often, the number) of the one left behind.
    m_mountA = std::make_unique<fusetest::ScopedMount>(m_fs.get(), point("a"));
    ASSERT_TRUE(m_mountA->mounted()) << m_mountA->error();
    unsigned fresh = 0;
    for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
        fresh = e.mountPoint == point("a") ? e.connection : fresh;
    }
    RecordProperty("same_number", fresh == old ? "yes" : "no");
    ASSERT_EQ(::kill(guardian, SIGCONT), 0);
    m_stalled = -1;
    // The resumed guardian sees its process's death and aborts what it holds, then ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::kill(guardian, 0) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(::kill(guardian, 0), 0) << "the guardian did not end";
    EXPECT_EQ(readFile(point("a") + "/f"), "new");
}

TEST_F(ConnectionGuardian, NormalUnmountAbortsNothing) {
    std::ofstream(m_dir + "/backing/f") << "kept";
    m_mountA = std::make_unique<fusetest::ScopedMount>(m_fs.get(), point("a"));
    m_mountB = std::make_unique<fusetest::ScopedMount>(m_fs.get(), point("b"));
    ASSERT_TRUE(m_mountA->mounted()) << m_mountA->error();
    ASSERT_TRUE(m_mountB->mounted()) << m_mountB->error();
    const pid_t guardian = fuse::GuardianPid();
    ASSERT_NE(guardian, 0);

    // The guardian holds its command socket, its death-signal descriptor and the abort file of
    // each mount, nothing else: no /dev/fuse that would keep a mount alive. It takes the abort
    // files in when it next runs.
    std::set<std::string> expected{"socket", "anon_inode:[signalfd]"};
    for (const fuse::MountInfoEntry& e : fuse::ReadMountInfo()) {
        if (e.mountPoint == point("a") || e.mountPoint == point("b")) {
            expected.insert("/sys/fs/fuse/connections/" + std::to_string(e.connection) + "/abort");
        }
    }
    ASSERT_EQ(expected.size(), 4u);
    const std::string fdDir = "/proc/" + std::to_string(guardian) + "/fd";
    std::set<std::string> held;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (held != expected && std::chrono::steady_clock::now() < until) {
        held.clear();
        for (const auto& entry : fs::directory_iterator(fdDir)) {
            std::error_code ec;
            const std::string target = fs::read_symlink(entry.path(), ec).string();
            held.insert(target.rfind("socket:", 0) == 0 ? "socket" : target);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(held, expected);

    m_mountA.reset();
    EXPECT_EQ(readFile(point("b") + "/f"), "kept");  // the other mount is still served
    m_mountA = std::make_unique<fusetest::ScopedMount>(m_fs.get(), point("a"));
    ASSERT_TRUE(m_mountA->mounted()) << m_mountA->error();
    EXPECT_EQ(readFile(point("a") + "/f"), "kept");
    m_mountB.reset();
    m_mountA.reset();
    m_mountA = std::make_unique<fusetest::ScopedMount>(m_fs.get(), point("a"));
    ASSERT_TRUE(m_mountA->mounted()) << m_mountA->error();
    EXPECT_EQ(readFile(point("a") + "/f"), "kept");
    EXPECT_EQ(fuse::GuardianPid(), guardian);  // one guardian for the life of the process
    EXPECT_EQ(::kill(guardian, 0), 0);
}

TEST_F(ConnectionGuardian, ForkedChildThatMountsHasItsOwnGuardian) {
    std::ofstream(m_dir + "/backing/f") << "ours";
    m_mountB = std::make_unique<fusetest::ScopedMount>(m_fs.get(), point("b"));
    ASSERT_TRUE(m_mountB->mounted()) << m_mountB->error();
    const pid_t ours = fuse::GuardianPid();
    ASSERT_NE(ours, 0);

    pid_t childs = 0;
    ASSERT_NO_FATAL_FAILURE(startStuckChild(childs));
    EXPECT_NE(childs, 0);
    EXPECT_NE(childs, ours);
    const int status = killChild();
    ASSERT_NE(status, -1) << "the killed child hangs on its own mount";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(mountAGoneOrAborted());

    // The child's death touched neither our guardian nor our mount.
    EXPECT_EQ(fuse::GuardianPid(), ours);
    EXPECT_EQ(::kill(ours, 0), 0);
    EXPECT_EQ(readFile(point("b") + "/f"), "ours");
}

}  // namespace
