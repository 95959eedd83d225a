/*
 * Checks how the folder for mount points is chosen, how leftovers in it are cleaned up, and how a
 * single mount point is removed. Candidates are tried in order: a refused one is logged and the
 * next is taken, and the chosen folder ends up private to its owner. These cases work on temporary
 * folders, with a made-up mount table where one is needed. The removal test mounts real tmpfs
 * volumes and therefore runs only as root.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "api/testing/RecordingDoubles.h"
#include "lockers/runtime/MountAttempt.h"
#include "lockers/runtime/MountRoot.h"

namespace {

using cofferix::MountRoot;
namespace fs = std::filesystem;

struct CandidateRow {
    const char* name;
    // Makes the first candidate below the scratch folder; returns its path.
    std::function<std::string(const std::string& scratch)> first;
    // False means that the candidate below the runtime folder must be taken instead.
    bool firstChosen;
};

void PrintTo(const CandidateRow& row, std::ostream* out) {
    *out << row.name;
}

class MountRootCandidates : public testing::TestWithParam<CandidateRow> {};

TEST_P(MountRootCandidates, RefusedOnesGiveWayToTheNext) {
    QTemporaryDir scratch;
    const std::string base = scratch.path().toStdString();
    apitest::LogCapture log;
    MountRoot::Settings settings;
    settings.configured = QString::fromStdString(GetParam().first(base));
    settings.runtimeDir = QString::fromStdString(base + "/run");
    settings.uid = ::getuid();
    MountRoot root(settings, log.logger());
    const std::string second = base + "/run/Cofferix/Volumes";
    // Both candidates are listed, in order, before path() has chosen between them.
    ASSERT_EQ(root.lockerMountRoots().size(), 2u);
    EXPECT_EQ(root.lockerMountRoots()[1], second);
    const auto chosen = root.path();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, GetParam().firstChosen ? settings.configured.toStdString() : second);
    // lstat does not follow links, so a chosen link would show its own mode. The mask drops the
    // file type bits and leaves the permissions.
    struct stat info {};
    ASSERT_EQ(::lstat(chosen->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // One refusal gives one log line; the second candidate is accepted without any.
    EXPECT_EQ(log.count("Refused locker mount root"), GetParam().firstChosen ? 0u : 1u);
}

// The locker case names a folder that does not exist yet. It would be made like the one in
// MissingIsMade, so the refusal has to come from the path alone.
INSTANTIATE_TEST_SUITE_P(
    Table, MountRootCandidates,
    testing::Values(
        CandidateRow{"MissingIsMade", [](const std::string& b) { return b + "/a/Volumes"; }, true},
        CandidateRow{"ExistingFolderGets0700",
                     [](const std::string& b) {
                         fs::create_directories(b + "/open");
                         // Starts at 0777, so the 0700 expected later proves that an existing
                         // folder is tightened and not just accepted.
                         fs::permissions(b + "/open", fs::perms::all);
                         return b + "/open";
                     },
                     true},
        CandidateRow{"Link",
                     [](const std::string& b) {
                         fs::create_directories(b + "/real");
                         fs::create_directory_symlink(b + "/real", b + "/link");
                         return b + "/link";
                     },
                     false},
        CandidateRow{"ForeignOwner",
                     [](const std::string& b) {
                         fs::create_directories(b + "/foreign");
                         // Giving a folder away needs privileges. Where chown fails, a path below
                         // /proc stands in: it cannot be created, so the candidate is refused all
                         // the same.
                         if (::chown((b + "/foreign").c_str(), ::getuid() + 1, ::getgid()) != 0) {
                             return std::string("/proc/1/root-not-ours");
                         }
                         return b + "/foreign";
                     },
                     false},
        CandidateRow{"InsideALocker",
                     [](const std::string& b) { return b + "/Work.locker/encrypted/Volumes"; },
                     false},
        CandidateRow{"NotAFolder",
                     [](const std::string& b) {
                         std::ofstream(b + "/file") << "x";
                         return b + "/file";
                     },
                     false}),
    [](const testing::TestParamInfo<CandidateRow>& info) { return std::string(info.param.name); });

TEST(MountRoot, PrepareRemovesEmptyLeftoversKeepsFullOnesAndNeverTouchesListedPoints) {
    QTemporaryDir scratch;
    const std::string rootPath = scratch.path().toStdString() + "/Volumes";
    apitest::LogCapture log;
    MountRoot::Settings settings;
    settings.configured = QString::fromStdString(rootPath);
    settings.uid = ::getuid();
    const std::string listed = rootPath + "/.0listed.locker";
    // The made-up table claims a volume at the listed point, although only a plain folder will lie
    // there.
    settings.mountTable = [listed] {
        return std::vector<mountwatch::MountEntry>{{90, listed, "fuse.lockerfs", "rw"}};
    };
    MountRoot root(settings, log.logger());
    // Also creates the root, which create_directory below needs because it makes no missing
    // parents.
    ASSERT_TRUE(root.path());
    fs::create_directory(rootPath + "/.0empty.locker");
    fs::create_directory(rootPath + "/.0full.locker");
    std::ofstream(rootPath + "/.0full.locker/written") << "past the volume";
    // A listed point stands for a possibly dead mount: even a folder that is empty stays.
    fs::create_directory(listed);
    root.prepare();
    EXPECT_FALSE(fs::exists(rootPath + "/.0empty.locker"));
    EXPECT_TRUE(fs::exists(rootPath + "/.0full.locker/written"));
    struct stat info {};
    ASSERT_EQ(::lstat((rootPath + "/.0full.locker").c_str(), &info), 0);
    // The kept folder loses its write permission, so that no more files land in it beside the
    // volume.
    EXPECT_EQ(info.st_mode & 0777, 0500u);
    // Only the full folder counts as a kept leftover; the listed one is passed over without this
    // message.
    EXPECT_EQ(log.count("Kept leftover mount point"), 1u);
    EXPECT_TRUE(fs::exists(listed));
}

}  // namespace

namespace {

// A forced unmount can end the server before the volume is detached: the folder is still a
// mount point for a moment, and its removal waits for it instead of keeping it.
TEST(MountPointFolder, RemovalWaitsForAVolumeStillBeingDetached) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting needs root";
    }
    QTemporaryDir root(QDir::currentPath() + QStringLiteral("/points.XXXXXX"));
    ASSERT_TRUE(root.isValid());
    cofferix::MountPointFolder point;
    ASSERT_EQ(point.make(root.path().toStdString(), ".0a.locker"), 0);
    const std::string path = root.path().toStdString() + "/.0a.locker";
    ASSERT_EQ(::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    // Detaches after 200 ms, while remove() is already running. Removing a folder that is a mount
    // point fails with EBUSY, so success shows that remove() kept trying.
    std::thread detach([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::umount2(path.c_str(), MNT_DETACH);
    });
    std::string why;
    const bool removed = point.remove(why);
    // Joined before any check: destroying a thread that is still joinable would terminate the
    // whole program.
    detach.join();
    EXPECT_TRUE(removed) << why;
    EXPECT_FALSE(fs::exists(path));

    // A folder that stays a mount point is kept once the wait runs out.
    ASSERT_EQ(point.make(root.path().toStdString(), ".0b.locker"), 0);
    const std::string kept = root.path().toStdString() + "/.0b.locker";
    ASSERT_EQ(::mount("tmpfs", kept.c_str(), "tmpfs", 0, "size=64k"), 0);
    // Nothing detaches this volume, so the wait of 100 ms runs out; the folder stays and the
    // reason is filled in.
    EXPECT_FALSE(point.remove(why, std::chrono::milliseconds(100)));
    EXPECT_FALSE(why.empty());
    ::umount2(kept.c_str(), MNT_DETACH);
}

}  // namespace
