/*
 * Drives the watcher in two ways: with real tmpfs mounts seen through the event loop, and with
 * table files that the test rewrites before calling refresh() itself. The first way needs root and
 * a running Qt application, which is why main() is written out here. In both, the watcher and its
 * spies must exist before the change, as only differences from the last read are emitted.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "mountwatch/MountWatcher.h"

namespace {

using mountwatch::MountWatcher;

// A tmpfs mount at a point of its own, detached at the end whatever the test did.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(std::string point) : m_point(std::move(point)) {
        // A failed mount is only remembered, so the test can assert on mounted() and the
        // destructor then has nothing to detach.
        m_mounted = ::mount("cxwatch", m_point.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~ScopedTmpfs() { detach(); }
    bool mounted() const { return m_mounted; }
    void detach() {
        // Makes a second call harmless: the test detaches by hand and the destructor calls this
        // again.
        if (m_mounted) {
            ::umount2(m_point.c_str(), MNT_FORCE | MNT_DETACH);
            m_mounted = false;
        }
    }

private:
    std::string m_point;
    bool m_mounted = false;
};

// Waits for the spy in the event loop: the signal must come from the notifier, not a poll.
bool arrives(QSignalSpy& spy, const QString& path) {
    // Looks before it waits, because the signal may already have been recorded. Other mounts on
    // the machine can end a wait early and use up a round, so 50 rounds of 100 ms give at most
    // about 5 s.
    for (int round = 0; round < 50; ++round) {
        for (const QList<QVariant>& call : spy) {
            if (call.at(0).toString() == path) {
                return true;
            }
        }
        spy.wait(100);
    }
    return false;
}

TEST(MountWatcher, AMountAndItsForcedUnmountArriveAsSignals) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting needs root";
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Accents, CJK characters and a blank in the name take the path through the table's escaping
    // and the conversion to UTF-8.
    const QString point = scratch.path() + QString::fromUtf8("/Tr\xc3\xa9sor \xe6\x97\xa5.locker");
    ASSERT_TRUE(std::filesystem::create_directory(point.toStdString()));

    MountWatcher watcher;
    QSignalSpy mounted(&watcher, &MountWatcher::volumeMounted);
    QSignalSpy unmounted(&watcher, &MountWatcher::volumeUnmounted);
    ASSERT_FALSE(watcher.lists(point.toStdString()));

    ScopedTmpfs mount(point.toStdString());
    ASSERT_TRUE(mount.mounted());
    ASSERT_TRUE(arrives(mounted, point));
    // The spy may also hold mounts made by other processes, so only calls for this point are
    // checked.
    for (const QList<QVariant>& call : mounted) {
        if (call.at(0).toString() == point) {
            EXPECT_EQ(call.at(1).toString(), "tmpfs");
        }
    }
    EXPECT_TRUE(watcher.lists(point.toStdString(), "tmpfs"));
    EXPECT_FALSE(watcher.lists(point.toStdString(), "fuse.lockerfs"));

    mount.detach();
    // No refresh() is called here or after the mount, so the signals can only come from the
    // watcher's own notification.
    ASSERT_TRUE(arrives(unmounted, point));
    EXPECT_FALSE(watcher.lists(point.toStdString()));
}

TEST(MountWatcher, AMissingTableListsNothingAndNeverEmits) {
    MountWatcher watcher("/nonexistent/mountinfo");
    QSignalSpy mounted(&watcher, &MountWatcher::volumeMounted);
    watcher.refresh();
    EXPECT_TRUE(watcher.entries().empty());
    EXPECT_EQ(mounted.count(), 0);
}

// Between two reads a mount can go and another take its id (the kernel hands freed ids and
// device numbers out again at once, and mounts of other processes come and go all the time).
TEST(MountWatcher, AFreedIdTakenByAnotherMountIsTheOldOneGoneAndTheNewOneMounted) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    // Both rows keep id 55. The first changes the point, the second only the device, 0:59 to 0:60,
    // so a diff by id, or by id and point, would miss one of them.
    const Case cases[] = {
        {"another point", "55 28 0:59 / /v/a rw - fuse.lockerfs /c/a rw",
         "55 28 0:59 / /v/b rw - fuse.lockerfs /c/b rw"},
        {"the same point, another device", "55 28 0:59 / /v/a rw - fuse.lockerfs /c/a rw",
         "55 28 0:60 / /v/a rw - fuse.lockerfs /c/a rw"},
    };
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string table = scratch.path().toStdString() + "/mountinfo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the table is complete on
        // disk before the watcher reads it.
        std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" << c.before << "\n";
        MountWatcher watcher(table);
        QSignalSpy mounted(&watcher, &MountWatcher::volumeMounted);
        QSignalSpy unmounted(&watcher, &MountWatcher::volumeUnmounted);
        std::ofstream(table) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" << c.after << "\n";
        watcher.refresh();
        // Exactly one signal each way also shows that the unchanged root line is not reported.
        ASSERT_EQ(unmounted.count(), 1);
        EXPECT_EQ(unmounted.at(0).at(0).toString(), "/v/a");
        ASSERT_EQ(mounted.count(), 1);
        EXPECT_EQ(mounted.at(0).at(0).toString(), watcher.entries().back().mountPoint.c_str());
        EXPECT_EQ(mounted.at(0).at(1).toString(), "fuse.lockerfs");
        // Read again unchanged: nothing comes.
        watcher.refresh();
        EXPECT_EQ(unmounted.count(), 1);
        EXPECT_EQ(mounted.count(), 1);
    }
}

}  // namespace

// gtest takes its own flags out of the arguments first. The application object must outlive the
// tests, since the spies' waits and the notifier need its event dispatch.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
