/*
 * Kills a process that is serving a mounted locker, then checks that the clean-up of a new launch
 * lets the same folder mount again. The parent test starts its own binary as the child, filtered
 * to a single case, and passes the root and the folder in environment variables. Once the child is
 * dead, the stuck volume is unmounted first and the mount root prepared second, since the point
 * can be removed only when nothing is mounted on it. The parent then mounts and unmounts in its
 * own process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>

#include "api/testing/RecordingDoubles.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/testing/RuntimeHarness.h"
#include "mountwatch/MountInfo.h"
#include "shell/housekeeping/LaunchHousekeeping.h"
#include "shell/housekeeping/StuckLockers.h"

namespace {

using cofferix::LockerState;
namespace fs = std::filesystem;

// Set for the child alone. In an ordinary run it is empty and the child case skips itself.
constexpr const char* kRootVariable = "COFFERIX_KILLED_MOUNT_ROOT";
constexpr const char* kFolderVariable = "COFFERIX_KILLED_MOUNT_FOLDER";

std::shared_ptr<cofferix::Locker> realLocker(lockerstest::RuntimeHarness& h,
                                             const std::string& root, const QUrl& folder,
                                             vexo::Logger& logger) {
    cofferix::MountRoot::Settings settings;
    settings.configured = QString::fromStdString(root);
    settings.uid = ::getuid();
    // The root and the watcher are replaced before collaborators() is called, so that the locker
    // is built with these and not with the harness's own.
    h.mountRoot = std::make_shared<cofferix::MountRoot>(settings, logger);
    h.watcher = std::make_shared<mountwatch::MountWatcher>();
    auto c = h.collaborators();
    c.fs = cofferix::LockerFsExports::shared();
    c.mounterFolder = COFFERIX_TEST_MOUNTER_DIR;
    // No uuid is given, so it comes from the folder's configuration. Child and parent therefore
    // arrive at the same mount point.
    auto locker = cofferix::Locker::create(folder, std::nullopt, h.type, c);
    locker->addStateListener(h.listener);
    return locker;
}

// The child of the case below (run only there): mounts through a Locker and serves until it is
// killed.
TEST(LockerKilledMountChild, MountsAndServes) {
    const QString root = qEnvironmentVariable(kRootVariable);
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (root.isEmpty()) {
        GTEST_SKIP() << "the killed-mount case's child";
    }
    apitest::LogCapture log;
    lockerstest::RuntimeHarness h;
    h.locker = realLocker(h, root.toStdString(), QUrl::fromLocalFile(folder), log.logger());
    h.startMount();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return h.locker->state() == LockerState::mounted; }));
    // The condition is never met: the loop just keeps the volume served until the kill. The five
    // minutes end a child whose parent died first.
    dispatch::testing::runMainUntil([] { return false; }, std::chrono::minutes(5));
}

TEST(LockerKilledMount, AfterTheHousekeepingANewLockerOfTheFolderMountsAndNoFolderIsLeft) {
    if (::geteuid() != 0 && ::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no FUSE here";
    }
    const std::string templ = (fs::current_path() / "killed.XXXXXX").string();
    std::vector<char> name(templ.begin(), templ.end());
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
    // zero.
    name.push_back('\0');
    ASSERT_TRUE(::mkdtemp(name.data()));
    const std::string base = name.data();
    const std::string root = base + "/Volumes";
    lockerstest::RuntimeHarness h;
    const QUrl folder = h.folder;
    QDir().mkpath(folder.toLocalFile() + "/encrypted");
    const std::string point = root + "/.0" + h.uuid.toStdString() + ".locker";

    // Everything the child needs is made before the fork: it only execs.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.push_back(std::string(kRootVariable) + "=" + root);
    environment.push_back(std::string(kFolderVariable) + "=" +
                          folder.toLocalFile().toLocal8Bit().toStdString());
    // These pointers lead into the strings of environment, so that vector must be complete by now:
    // another push_back could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // Must match the child case's name exactly. Otherwise the child runs no test and the wait
    // below ends after 20 seconds with nothing listed.
    std::string filter = "--gtest_filter=LockerKilledMountChild.MountsAndServes";
    char program[] = "child";
    char* argv[] = {program, filter.data(), nullptr};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(127);
    }
    mountwatch::MountWatcher watcher;
    const bool listed = dispatch::testing::runMainUntil(
        [&] { return watcher.lists(point, "fuse.lockerfs"); }, std::chrono::seconds(20));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Asserted only after the child has been killed and reaped, so a failed wait leaves no process
    // behind.
    ASSERT_TRUE(listed);

    // The next launch: the stuck volume goes, then the empty point.
    apitest::LogCapture log;
    for (const std::string& stuck :
         cofferix::stuckLockerPoints(mountwatch::MountInfo::readOwn(), ::getuid(), {root})) {
        cofferix::LaunchHousekeeping::unmountThroughFileSystem(stuck);
    }
    cofferix::MountRoot::Settings settings;
    settings.configured = QString::fromStdString(root);
    settings.uid = ::getuid();
    // Runs after the unmounting above and removes the point, now an empty folder.
    cofferix::MountRoot(settings, log.logger()).prepare();
    EXPECT_FALSE(fs::exists(point));

    h.locker = realLocker(h, root, folder, log.logger());
    h.startMount();
    EXPECT_TRUE(
        dispatch::testing::runMainUntil([&] { return h.locker->state() == LockerState::mounted; }));
    // The same point as before the kill, index 0 included, so the dead mount no longer occupies
    // it.
    EXPECT_EQ(h.locker->mountedPath().toStdString(), point);
    h.locker->unmount(true);
    EXPECT_TRUE(dispatch::testing::runMainUntil(
        [&] { return h.locker->state() == LockerState::unmounted; }, std::chrono::seconds(10)));
    // The names are gathered into one string, so that a failure shows what was left, with the log
    // beside it.
    std::string left;
    for (const auto& entry : fs::directory_iterator(root)) {
        left += entry.path().filename().string() + " ";
    }
    std::string logged;
    for (const std::string& line : log.lines()) {
        logged += line + "\n";
    }
    EXPECT_EQ(left, "") << logged;

    // After a failure a volume may still be mounted here. It is detached before the removal, which
    // would otherwise descend into it. The added slash keeps a folder whose name merely begins
    // like base from matching.
    for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
        if (entry.mountPoint.starts_with(base + "/")) {
            ::umount2(entry.mountPoint.c_str(), MNT_FORCE | MNT_DETACH);
        }
    }
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

}  // namespace
