/*
 * Runs TreeWatch and SelfWatch against real folders in a scratch directory and checks the signals
 * they emit. Most tests make the watch first, attach a QSignalSpy to it, change the disk, then
 * turn the event loop with qWaitFor until the expected path or count appears. Spies attach after
 * construction, so anything the constructor does has to be checked through the watch's getters.
 * Because events queue in the order the disk changes, a later expected path also proves that
 * earlier changes were already handled.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "fswatch/SelfWatch.h"
#include "fswatch/TreeWatch.h"

namespace {

namespace fs = std::filesystem;
using fswatch::SelfWatch;
using fswatch::TreeWatch;

// On the root disk: tmpfs would do too, but the application watches folders of the home disk.
class FsWatch : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
        // folder that was never made.
        ASSERT_TRUE(m_scratch.isValid());
        m_root = QFile::encodeName(m_scratch.path());
    }
    QByteArray path(const char* relative) const { return m_root + '/' + relative; }
    // The temporary stream closes at the end of the statement, so the file's events are queued
    // before the call returns. Nothing tells of a failed open: the parent folder must exist.
    static void write(const QByteArray& file) { std::ofstream(file.toStdString()) << "x"; }

    // Looks through every call recorded since the spy was made, so a path seen once keeps
    // satisfying later waits. The comparison is byte for byte on the signal's first argument.
    static bool saw(const QSignalSpy& spy, const QByteArray& path) {
        for (const QList<QVariant>& call : spy) {
            if (call.at(0).toByteArray() == path) {
                return true;
            }
        }
        return false;
    }
    static int count(const QSignalSpy& spy, const QByteArray& path) {
        int n = 0;
        for (const QList<QVariant>& call : spy) {
            n += call.at(0).toByteArray() == path ? 1 : 0;
        }
        return n;
    }

    // Only the last component is created, so ~/.cache must already exist or isValid() is false.
    // The folder and its contents go away with the fixture.
    QTemporaryDir m_scratch{QDir::homePath() + QStringLiteral("/.cache/fswatch-XXXXXX")};
    QByteArray m_root;
};

TEST_F(FsWatch, ATreeWatchSeesAFileInANewSubfolder) {
    TreeWatch watch(m_root);
    ASSERT_TRUE(watch.isWatching());
    QSignalSpy changed(&watch, &TreeWatch::changed);
    fs::create_directories(path("a/b").toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saw(changed, path("a")); }));
    // The new folders are watched once their parent's event is read; only then is the file made.
    watch.drain();
    // "b" may be made before "a" is watched and then has no event of its own, so the test asks for
    // the watched folders instead of waiting for a signal.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto folders = watch.watchedFolders();
        return std::find(folders.begin(), folders.end(), path("a/b")) != folders.end();
    }));
    write(path("a/b/note.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saw(changed, path("a/b/note.txt")); }));
}

TEST_F(FsWatch, FoldersFoundAtTheStartAreWatchedButNeverTheSyncFolder) {
    fs::create_directories(path("docs/old").toStdString());
    fs::create_directories(path(".cxsync/journals").toStdString());
    TreeWatch watch(m_root);
    QSignalSpy changed(&watch, &TreeWatch::changed);
    const auto folders = watch.watchedFolders();
    EXPECT_EQ(folders.size(), 3u);  // root, docs, docs/old
    for (const QByteArray& folder : folders) {
        EXPECT_FALSE(folder.contains(".cxsync")) << folder.constData();
    }
    // Written before seen.txt, so a wrongly reported change here would already be in the spy when
    // the wait below ends.
    write(path(".cxsync/journals/x.db-wal"));
    fs::create_directories(path("sub/.cxsync").toStdString());
    write(path("docs/old/seen.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saw(changed, path("docs/old/seen.txt")); }));
    // The event for "sub" was queued ahead of seen.txt's, so "sub" is watched by now, and
    // after.txt again marks the point where this write would have shown up.
    write(path("sub/.cxsync/journal.db"));
    write(path("sub/after.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saw(changed, path("sub/after.txt")); }));
    for (const QList<QVariant>& call : changed) {
        const QByteArray changedPath = call.at(0).toByteArray();
        // The trailing slash matters: "sub/.cxsync" itself may be reported as an entry of "sub",
        // but nothing inside it may.
        EXPECT_FALSE(changedPath.contains(".cxsync/")) << changedPath.constData();
    }
}

TEST_F(FsWatch, NamesThatAreNotUtf8OrHoldNewlinesPassAsBytes) {
    TreeWatch watch(m_root);
    QSignalSpy changed(&watch, &TreeWatch::changed);
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so a detour through QString would change the
    // name and the comparison would fail.
    const QByteArray odd = path("line\nbreak \xff\xfe");
    fs::create_directory(odd.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saw(changed, odd); }));
    watch.drain();
    write(odd + "/inside");
    EXPECT_TRUE(QTest::qWaitFor([&] { return saw(changed, odd + "/inside"); }));
}

TEST_F(FsWatch, AnOverflowGivesOneChangeOfTheRoot) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    limitFile >> limit;
    ASSERT_GT(limit, 0);
    // At the bound the loop below makes 200000 / 2 + 64 = 100064 files; a longer queue would cost
    // too much time and disk.
    if (limit > 200000) {
        GTEST_SKIP() << "the event queue is too long to fill here";
    }
    // Made before the watch, so it is watched from the start and each file below adds to the
    // queue.
    fs::create_directory(path("many").toStdString());
    TreeWatch watch(m_root);
    QSignalSpy changed(&watch, &TreeWatch::changed);
    // Each new file queues its creation and its close; nothing is read meanwhile.
    for (long i = 0; i < limit / 2 + 64; ++i) {
        // Distinct names matter, because inotify merges identical events that follow each other.
        // With a limit of 16384 this makes 8256 files and at least 16512 events.
        const QByteArray file = path("many/") + QByteArray::number(static_cast<qlonglong>(i));
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    watch.drain();
    // The files lie in "many", so the root's own path can only come from the overflow.
    EXPECT_EQ(count(changed, m_root), 1);
    EXPECT_TRUE(watch.isWatching());
}

TEST_F(FsWatch, AtTheWatchLimitOnlyTheRootStaysWatchedAndThatIsToldOnce) {
    fs::create_directories(path("a/deeper").toStdString());
    fs::create_directories(path("b").toStdString());
    // The tree has four folders (root, a, a/deeper, b) against a limit of two, so the fallback
    // happens inside the constructor.
    TreeWatch watch(m_root, nullptr, 2);
    EXPECT_TRUE(watch.isRootOnly());
    EXPECT_EQ(watch.watchedFolders(), std::vector<QByteArray>{m_root});
    QSignalSpy changed(&watch, &TreeWatch::changed);
    QSignalSpy limit(&watch, &TreeWatch::watchLimitReached);
    // Its event comes before top.txt's. Were the tree still being followed, "c" would be in the
    // list by the time the wait ends.
    fs::create_directories(path("c").toStdString());
    write(path("top.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saw(changed, path("top.txt")); }));
    EXPECT_EQ(watch.watchedFolders().size(), 1u);
    EXPECT_TRUE(limit.isEmpty());  // told in the constructor, not again
}

TEST_F(FsWatch, ASelfWatchReportsARenameWithItsNewPath) {
    fs::create_directory(path("Taxes.locker").toStdString());
    SelfWatch watch(path("Taxes.locker"), {path("trash")});
    ASSERT_TRUE(watch.isWatching());
    QSignalSpy moved(&watch, &SelfWatch::moved);
    QSignalSpy deleted(&watch, &SelfWatch::deleted);
    fs::rename(path("Taxes.locker").toStdString(), path("Taxes 2024.locker").toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return moved.size() == 1; }));
    EXPECT_EQ(moved.at(0).at(0).toByteArray(), path("Taxes 2024.locker"));
    // A second move is seen from the new place.
    fs::create_directory(path("elsewhere").toStdString());
    fs::rename(path("Taxes 2024.locker").toStdString(), path("elsewhere/T.locker").toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return moved.size() == 2; }));
    // A repeat of the first rename would sit at index 1 and fail here.
    EXPECT_EQ(moved.at(1).at(0).toByteArray(), path("elsewhere/T.locker"));
    EXPECT_EQ(watch.path(), path("elsewhere/T.locker"));
    EXPECT_TRUE(deleted.isEmpty());
}

TEST_F(FsWatch, ASelfWatchReportsADeletion) {
    fs::create_directories(path("Gone.locker/encrypted").toStdString());
    SelfWatch watch(path("Gone.locker"), {path("trash")});
    QSignalSpy moved(&watch, &SelfWatch::moved);
    QSignalSpy deleted(&watch, &SelfWatch::deleted);
    fs::remove_all(path("Gone.locker").toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.size() == 1; }));
    // Handles whatever the removal still has queued, so that a second deletion signal would be
    // counted below.
    watch.drain();
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_FALSE(watch.isWatching());
}

// One trash location; the name becomes the suffix of the test's name, so it must be unique and
// alphanumeric.
struct TrashCase {
    const char* name;
    const char* trashFolder;  // below the scratch folder
};

class FsWatchTrash : public FsWatch, public testing::WithParamInterface<TrashCase> {};

TEST_P(FsWatchTrash, AMoveIntoATrashFolderIsADeletion) {
    const QByteArray trash = path(GetParam().trashFolder);
    fs::create_directories(trash.toStdString());
    fs::create_directory(path("Old.locker").toStdString());
    // Only "home-trash" is handed over. The volume case is not in this list and must be recognised
    // by its folder name alone.
    SelfWatch watch(path("Old.locker"), {path("home-trash")});
    QSignalSpy moved(&watch, &SelfWatch::moved);
    QSignalSpy deleted(&watch, &SelfWatch::deleted);
    fs::rename(path("Old.locker").toStdString(), (trash + "/Old.locker").toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.size() == 1; }));
    EXPECT_TRUE(moved.isEmpty());
}

// A namespace-scope string, because TrashCase keeps only the pointer. For user id 1000 it is
// ".Trash-1000/files".
const std::string kVolumeTrash = ".Trash-" + std::to_string(::getuid()) + "/files";

INSTANTIATE_TEST_SUITE_P(Trash, FsWatchTrash,
                         testing::Values(TrashCase{"HomeTrash", "home-trash/files"},
                                         TrashCase{"VolumeTrash", kVolumeTrash.c_str()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FsWatchTrashTest, TheUsersTrashFollowsTheDataHome) {
    const auto folders = SelfWatch::userTrashFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders.front().endsWith("/Trash"));
    EXPECT_TRUE(SelfWatch::isInTrash(folders.front() + "/files/A.locker", folders));
    // Names that merely begin like a trash folder do not count, and ".Trash-" needs the user's id
    // after it.
    EXPECT_FALSE(SelfWatch::isInTrash("/home/u/TrashCan/A.locker", folders));
    EXPECT_FALSE(SelfWatch::isInTrash("/home/u/.Trash-notme/A.locker", folders));
}

}  // namespace
