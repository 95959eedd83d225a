#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "api/testing/RecordingDoubles.h"
#include "shell/housekeeping/LaunchHousekeeping.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/keychain/SecretServiceKeychain.h"
#include "storage/settings/PersistentStorage.h"

extern char** environ;

namespace {

using namespace cofferix;

bool mounted(const std::string& point) {
    for (const auto& entry : mountwatch::MountInfo::readOwn()) {
        if (entry.mountPoint == point) {
            return true;
        }
    }
    return false;
}

const std::string& mountProgram() {
    static const std::string program(LOCKERFS_MOUNT_BIN);
    return program;
}

class FixedRoots final : public LockerMountRoots {
public:
    explicit FixedRoots(std::string root) : m_root(std::move(root)) {}
    std::vector<std::string> lockerMountRoots() const override { return {m_root}; }

private:
    std::string m_root;
};

// lockerfs-mount serving cipher folders at mount points; killed, reaped and detached at the end
// whatever the test did.
class MountProcess {
public:
    explicit MountProcess(std::vector<std::string> args) : m_points{args[1], args[3]} {
        m_args.push_back(mountProgram());
        m_args.insert(m_args.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : m_args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = 0;
        }
    }
    ~MountProcess() {
        kill(SIGKILL);
        for (const auto& point : m_points) {
            if (mounted(point)) {
                ::umount2(point.c_str(), MNT_DETACH);
            }
        }
    }
    bool waitMounted(const std::vector<std::string>& points) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            bool all = true;
            for (const auto& point : points) {
                all = all && mounted(point);
            }
            if (all) {
                return true;
            }
            if (m_pid <= 0 || ::waitpid(m_pid, nullptr, WNOHANG) != 0) {
                m_pid = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void kill(int signal) {
        if (m_pid > 0) {
            ::kill(m_pid, signal);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

private:
    pid_t m_pid = 0;
    std::vector<std::string> m_points;
    std::vector<std::string> m_args;
};

TEST(StuckMount, AKilledRunsLockerIsUnmountedAndCanBeMountedAgain) {
    QTemporaryDir scratch(QDir::currentPath() + "/stuck.XXXXXX");
    ASSERT_TRUE(scratch.isValid());
    const std::string base = scratch.path().toStdString();
    const std::string root = base + "/Volumes";
    std::filesystem::create_directories(root);
    const std::string locker = root + "/.0d3b07384-d9a0-4c9b-8f3e-1c2b3a4d5e6f.locker";
    const std::string plain = root + "/.1d3b07384-d9a0-4c9b-8f3e-1c2b3a4d5e6flocker";

    MountProcess first({base + "/c1", locker, base + "/c2", plain});
    ASSERT_TRUE(first.waitMounted({locker, plain}));
    first.kill(SIGKILL);
    ASSERT_TRUE(mounted(locker));

    apitest::LogCapture log;
    auto settings = std::make_shared<PersistentStorage>(SettingsFile(scratch.path(), log.logger()),
                                                        log.logger());
    KeychainStringStore store(std::make_shared<SecretServiceKeychain>(), settings, log.logger());
    LaunchHousekeeping({std::make_shared<FixedRoots>(root), settings, store, log.logger()})
        .unmountStuckLockers();

    EXPECT_FALSE(mounted(locker));
    EXPECT_TRUE(mounted(plain));
    EXPECT_EQ(log.count("Unmounting stuck locker: " + locker), 1u);
    EXPECT_EQ(log.count("Unmounting stuck locker: "), 1u);

    MountProcess again({base + "/c4", locker, base + "/c3", base + "/other"});
    EXPECT_TRUE(again.waitMounted({locker}));
}

}  // namespace
