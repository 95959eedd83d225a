/*
 * Checks the folder scan on real folders, from the single task queue up to whole discovery runs.
 * Building a manager queues the root's entries; a caller takes batches with tasks(), visits each
 * entry and hands it to addNextTasks(), which queues what lies directly below it, on disk or in
 * the journal. The first tests drive this by hand and on a thread pool, the next ones change
 * entries between listing and judging, and the last ones check the snapshot walk. A repeated call
 * of tasks() frees a slot, so a queue is drained by calling it until it returns nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "JournalFixture.h"
#include "LocalDiscoveryFixture.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "sync/CxSyncException.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/scan/FilesystemScan.h"
#include "sync/scan/FilesystemSnapshot.h"

namespace cxsync::test {
namespace {

// Keeps the order of the tasks, because one test checks which path comes last.
std::vector<std::string> pathsOf(const std::vector<FilesystemScanTask>& tasks) {
    std::vector<std::string> paths;
    for (const auto& task : tasks) {
        paths.push_back(task.path.utf8());
    }
    return paths;
}

class ScanTaskManagerTest : public ::testing::Test {
protected:
    LockerFolder m_folder{Volume::Ext4};
};

// The first call fills all eight slots. Each later call stands for one finished task and gets one
// new task, so 21 entries come out as 8 and then 13 times 1.
TEST_F(ScanTaskManagerTest, HandsOutAtMostEightAndOneMorePerFinishedTask) {
    for (int i = 0; i < 20; ++i) {
        m_folder.writeFile(fmt::format("f{:02}", i), "x");
    }
    // The journal is opened as an argument, before the constructor lists the root, so its folder
    // is already among the entries.
    FilesystemScanTaskManager manager(m_folder.root(), m_folder.openJournal(lockerId()));
    std::size_t handedOut = manager.tasks().size();
    EXPECT_EQ(handedOut, 8u);
    while (true) {
        const auto next = manager.tasks();
        if (next.empty()) {
            break;
        }
        EXPECT_EQ(next.size(), 1u);
        handedOut += next.size();
    }
    // .cxsync (made by the journal) is an entry like any other here; the caller skips it.
    EXPECT_EQ(handedOut, 21u);
}

// The queue for a folder is its direct entries on disk followed by direct children known only to
// the journal. Of the four records set here, d/b is also on disk and d/a-gone is not;
// d/c/deep-gone lies one level too deep and other/gone in another folder, so neither is queued.
TEST_F(ScanTaskManagerTest, JournalOnlyChildIsQueuedLastWithTheMarkAndEveryTaskItsRecord) {
    m_folder.writeFile("d/b", "x");
    m_folder.writeFile("d/c/deep", "x");
    auto journal = m_folder.openJournal(lockerId());
    journal->set_file_record(fileRecord("d/b", 4));
    journal->set_file_record(fileRecord("d/a-gone", 1));
    journal->set_file_record(fileRecord("d/c/deep-gone", 2));  // not a direct child
    journal->set_file_record(fileRecord("other/gone", 3));
    FilesystemScanTaskManager manager(m_folder.root(), journal);
    // Takes the root's own entries out of the queue first, so that the loop below collects nothing
    // but the content of d.
    manager.tasks();
    manager.addNextTasks(cxfs::FileInfo::fromPath(m_folder / "d"), true);
    std::vector<FilesystemScanTask> queued;
    for (auto next = manager.tasks(); !next.empty(); next = manager.tasks()) {
        queued.insert(queued.end(), next.begin(), next.end());
    }
    const auto paths = pathsOf(queued);
    ASSERT_EQ(paths.size(), 3u);
    // The two entries on disk may come in either order, so they are compared as a set; the
    // journal-only one has a fixed place after them.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.begin() + 2),
              (std::set<std::string>{"d/b", "d/c"}));
    EXPECT_EQ(paths[2], "d/a-gone");
    // The mark passed to addNextTasks() reaches all tasks it queues, the journal-only one
    // included.
    EXPECT_TRUE(std::all_of(queued.begin(), queued.end(), [](auto& t) { return t.marked; }));
    // The folder's records came in one query; the scan asks the journal nothing per entry.
    for (const auto& task : queued) {
        SCOPED_TRACE(task.path.utf8());
        // Set even for d/c, which has no record: an empty record then means that the journal has
        // none, not that nobody has looked.
        EXPECT_TRUE(task.recordRead);
        EXPECT_EQ(task.listed, task.path.utf8() != "d/a-gone");
        const auto stored = journal->get_file_record(task.path);
        // Covers both outcomes: d/b and d/a-gone have a record, d/c has none on either side.
        ASSERT_EQ(task.record.has_value(), stored.has_value());
        if (stored) {
            EXPECT_EQ(task.record->path, stored->path);
            EXPECT_EQ(task.record->node_id, stored->node_id);
        }
    }
}

TEST_F(ScanTaskManagerTest, FileQueuesNothingAndALinkRootIsRefused) {
    m_folder.writeFile("f", "x");
    FilesystemScanTaskManager manager(m_folder.root(), m_folder.openJournal(lockerId()));
    EXPECT_EQ(manager.tasks().size(), 2u);  // ".cxsync" and "f"
    // Handing over a plain file is allowed and adds nothing, so a visitor may pass on whatever it
    // visited without checking the type first.
    manager.addNextTasks(cxfs::FileInfo::fromPath(m_folder / "f"), false);
    EXPECT_TRUE(manager.tasks().empty());

    // The link points to a real folder, so the refusal with type 21 is about the link itself and
    // not about a missing target.
    std::filesystem::create_directory_symlink(m_folder.root().native(),
                                              (m_folder / "link").native());
    EXPECT_CX_THROW(FilesystemScanTaskManager(m_folder / "link", m_folder.openJournal(lockerId())),
                    CxSyncException, 21,
                    fmt::format("Only files and directory supported as file type. (path: '{}')",
                                (m_folder / "link").utf8()));
}

TEST_F(ScanTaskManagerTest, UnreadableDirectoryRaisesTwenty) {
    // Tests run as root, who lists any folder; one that vanished fails to open all the same.
    m_folder.makeDirectory("d");
    // The info has to be read while the folder still exists; it is the stale description that
    // makes the later listing fail.
    auto info = cxfs::FileInfo::fromPath(m_folder / "d");
    std::filesystem::remove((m_folder / "d").native());
    FilesystemScanTaskManager manager(m_folder.root(), m_folder.openJournal(lockerId()));
    // Caught by hand because only the beginning of the message is compared, not the whole text.
    try {
        manager.addNextTasks(info, false);
        ADD_FAILURE() << "no exception";
    } catch (const CxSyncException& e) {
        EXPECT_EQ(e.errorType(), 20u);
        EXPECT_NE(std::string(e.what()).find("Failed to iterate directory (path: '"),
                  std::string::npos);
    }
}

// The whole scan over the pool, counting visits in flight: never more than eight, even with a
// pool twice that size, and a visit that throws still hands its slot back.
TEST_F(ScanTaskManagerTest, ScanOnThePoolKeepsEightInFlightAndDrainsPastFailures) {
    // Gives six trees of one folder, one subfolder and twelve files, wide enough to keep more than
    // eight visits waiting.
    for (int d = 0; d < 6; ++d) {
        for (int f = 0; f < 12; ++f) {
            m_folder.writeFile(fmt::format("d{}/sub/f{:02}", d, f), "x");
        }
    }
    auto manager = std::make_shared<FilesystemScanTaskManager>(m_folder.root(),
                                                               m_folder.openJournal(lockerId()));
    // Sixteen workers could run sixteen visits at once, so a peak of eight or less comes from the
    // manager and not from the size of the pool.
    async::threadpool_scheduler pool(16);
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    std::mutex mutex;
    std::set<std::string> visited;
    std::atomic<int> failures{0};
    auto visit = [&](const FilesystemScanTask& task) {
        const int now = ++inFlight;
        int seen = peak.load();
        // Raises the peak to this visit's count unless another thread has recorded a higher one. A
        // failed exchange reloads seen, so the loop ends as soon as the stored peak is no longer
        // below now.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        // Counts the visit out in a destructor, so that a visit that throws is subtracted as well
        // and the peak stays correct.
        struct Leave {
            std::atomic<int>& count;
            ~Leave() { --count; }
        } leave{inFlight};
        {
            // Visits run on several workers at once and the set has no locking of its own.
            std::lock_guard lock(mutex);
            visited.insert(task.path.utf8());
        }
        // Holds each visit open for a moment so that visits overlap; the check for a peak of at
        // least two depends on that.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Throws after the path was noted, so the failing files still count as visited. One f03 in
        // each of the six trees gives the six failures expected below.
        if (task.path.filename().utf8() == "f03") {
            throw std::runtime_error("unreadable");
        }
        const auto info = cxfs::FileInfo::fromPath(m_folder.root() / task.path);
        // Leaves the journal's own folder closed, otherwise its files would be queued and the
        // count of visited paths would no longer hold.
        if (task.path.utf8() != ".cxsync") {
            manager->addNextTasks(info, task.marked);
        }
    };
    auto scan = runFilesystemScan(
        manager, visit, [&](const FilesystemScanTask&, std::exception_ptr) { ++failures; }, pool);
    // The callbacks use locals of this test by reference, so nothing may be checked or left before
    // the scan has finished.
    scan.get();
    EXPECT_LE(peak.load(), 8);
    EXPECT_GE(peak.load(), 2);
    EXPECT_EQ(failures.load(), 6);
    EXPECT_EQ(visited.size(), 1u + 6 * (2 + 12));  // .cxsync, then d, d/sub and 12 files each
    EXPECT_TRUE(manager->tasks().empty());
}

class ListedEntryTest : public ::testing::TestWithParam<Volume> {
protected:
    LockerFolder m_folder{GetParam()};
};

// Collects everything queued. One call of tasks() is not enough, since it hands out no more than
// the free slots allow.
std::vector<FilesystemScanTask> drain(FilesystemScanTaskManager& manager) {
    std::vector<FilesystemScanTask> queued;
    for (auto next = manager.tasks(); !next.empty(); next = manager.tasks()) {
        queued.insert(queued.end(), next.begin(), next.end());
    }
    return queued;
}

// What a listed task carries is what a read of the entry by itself gives; a record without an
// entry carries nothing.
TEST_P(ListedEntryTest, AListedTaskCarriesItsEntryAsReadAndAJournalOnlyOneNothing) {
    m_folder.writeFile("d/f", "four");
    m_folder.makeDirectory("d/sub");
    std::filesystem::create_symlink("f", (m_folder / "d/link").native());
    auto journal = m_folder.openJournal(lockerId());
    journal->set_file_record(fileRecord("d/gone", 1));
    FilesystemScanTaskManager manager(m_folder.root(), journal);
    // Empties the queue of the root's entries, so that the map below holds the four children of d
    // and nothing else.
    manager.tasks();
    manager.addNextTasks(cxfs::FileInfo::fromPath(m_folder / "d"), false);
    std::map<std::string, FilesystemScanTask> byPath;
    for (auto& task : drain(manager)) {
        byPath.emplace(task.path.utf8(), std::move(task));
    }
    ASSERT_EQ(byPath.size(), 4u);
    EXPECT_FALSE(byPath.at("d/gone").info.has_value());
    // A file, a directory and a link, so that the comparison covers each kind of entry made above.
    for (const auto* name : {"d/f", "d/sub", "d/link"}) {
        SCOPED_TRACE(name);
        const auto& carried = byPath.at(name).info;
        ASSERT_TRUE(carried.has_value());
        const auto read = cxfs::FileInfo::fromPathUnopened(m_folder / name);
        EXPECT_EQ(carried->path, read.path);
        EXPECT_EQ(carried->type, read.type);
        EXPECT_EQ(carried->localId, read.localId);
        EXPECT_EQ(carried->size, read.size);
        EXPECT_EQ(carried->modTime, read.modTime);
        EXPECT_EQ(carried->vexoId, read.vexoId);
    }
    // Compares with the length of the text written above, so that two equal but wrong sizes would
    // not pass.
    EXPECT_EQ(byPath.at("d/f").info->size.get(), 4u);
}

// A worker that lists a folder while it holds a lock must not run, while it waits for the
// entries' reads, another job of its pool that takes the same lock.
TEST_P(ListedEntryTest, AWorkerHoldingALockReadsTheEntriesWithoutRunningOtherJobs) {
    for (int i = 0; i < 64; ++i) {
        m_folder.writeFile(fmt::format("d/f{:02}", i), "x");
    }
    FilesystemScanTaskManager manager(m_folder.root(), m_folder.openJournal(lockerId()));
    manager.tasks();
    // One worker lists the folder and the other three can all end up waiting for its lock, so the
    // listing has to finish without relying on them.
    async::threadpool_scheduler pool(4);
    std::mutex held;
    std::atomic<std::thread::id> holder{};
    std::atomic<int> ranUnderTheLock{0};
    const auto contender = [&] {
        // True only when the listing worker has picked up this job in the middle of its own
        // listing. It is counted instead of locked, so that the test fails rather than hangs.
        if (holder.load() == std::this_thread::get_id()) {
            ++ranUnderTheLock;  // taking the lock here would never return
            return;
        }
        std::lock_guard lock(held);
    };
    auto listed = async::spawn(pool, [&] {
        std::lock_guard lock(held);
        // Set after the lock is taken and cleared before it is released, so a matching thread id
        // means that this very thread holds the lock now.
        holder = std::this_thread::get_id();
        // Scheduled from inside the locked section, so that jobs wanting the lock are waiting
        // while the 64 entries are read.
        for (int i = 0; i < 8; ++i) {
            pool.schedule(contender);
        }
        manager.addNextTasks(cxfs::FileInfo::fromPath(m_folder / "d"), false);
        holder = std::thread::id{};
    });
    listed.get();
    EXPECT_EQ(ranUnderTheLock.load(), 0);
    const auto queued = drain(manager);
    ASSERT_EQ(queued.size(), 64u);
    for (const auto& task : queued) {
        SCOPED_TRACE(task.path.utf8());
        ASSERT_TRUE(task.info.has_value());
        EXPECT_TRUE(task.info->isFile());
        EXPECT_EQ(task.info->size.get(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, ListedEntryTest, ::testing::Values(Volume::Ext4, Volume::Mounted),
                         [](const auto& info) { return volumeName(info); });

// An entry that changes after its folder was listed, before its own turn in the scan: that run
// judges it as listed, the next one sees the change.
struct LateChangeCase {
    std::string name;
    // Runs once in the first discovery, right before d/a.txt is judged.
    std::function<void(LockerFolder&)> change;
    // Sorted descriptions of what the second discovery has to report.
    std::vector<std::string> nextRun;
};
// Found by GoogleTest through the namespace of the type; failures then show the case name instead
// of the raw bytes of the struct.
void PrintTo(const LateChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs each kind of change on each volume.
class LateChangeTest : public ::testing::TestWithParam<std::tuple<Volume, LateChangeCase>> {
protected:
    LocalDiscoveryFixture m_fixture{std::get<0>(GetParam())};
};

TEST_P(LateChangeTest, IsTakenByTheNextRun) {
    m_fixture.syncDirectory("d", 1);
    m_fixture.syncFile("d/a.txt", 2);
    m_fixture.syncFile("d/b.txt", 3);
    const auto& change = std::get<1>(GetParam());
    LocalDiscoverySeams seams;
    std::atomic<int> unread{0};
    // Wraps the judging of every entry. The change is made before detect() is called, which places
    // it after the listing and before the entry's turn.
    seams.aroundEntry = [&](const FilesystemScanTask& entry, const std::function<void()>& detect) {
        // An entry on disk that arrives without its info would have to be read again at its turn
        // and would then show the change too early; the count has to stay zero.
        if (entry.listed && !entry.info) {
            ++unread;
        }
        if (entry.path.utf8() == "d/a.txt") {
            change.change(m_fixture.folder());
        }
        detect();
    };
    const auto [first, firstPins, firstComplete] = m_fixture.discover({}, seams);
    // The first run reports nothing at all, although d/a.txt has already changed or gone by the
    // time it is judged.
    EXPECT_EQ(describeAll(first), std::vector<std::string>{});
    EXPECT_TRUE(firstComplete);
    EXPECT_EQ(unread.load(), 0);
    // Runs without the seam, so it lists the folder anew and meets the changed state from the
    // start.
    const auto [next, nextPins, nextComplete] = m_fixture.discover();
    EXPECT_EQ(sorted(describeAll(next)), change.nextRun);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateChangeTest,
    ::testing::Combine(
        ::testing::Values(Volume::Ext4, Volume::Mounted),
        ::testing::Values(LateChangeCase{"Rewritten",
                                         [](LockerFolder& folder) {
                                             folder.writeFile(
                                                 "d/a.txt", "another content, longer than before");
                                         },
                                         {"modify d/a.txt from d/a.txt"}},
                          LateChangeCase{"Removed",
                                         [](LockerFolder& folder) {
                                             std::filesystem::remove((folder / "d/a.txt").native());
                                         },
                                         {"remove d/a.txt"}},
                          LateChangeCase{
                              "MovedWithinTheFolder",
                              [](LockerFolder& folder) {
                                  // The ids ending in 2 in the expected text belong to d/a.txt,
                                  // which was synced under number 2; the new path c.txt is
                                  // recognised as the same item.
                                  std::filesystem::rename((folder / "d/a.txt").native(),
                                                          (folder / "d/c.txt").native());
                              },
                              // The content stays the same: its cloud object is taken over.
                              {"modify d/c.txt from d/a.txt reusing "
                               "c0000000-0000-4000-8000-000000000002 of "
                               "00000000-0000-4000-8000-000000000002"}})),
    [](const auto& info) {
        // Builds the parameter info that volumeName() takes from the first half of the pair, then
        // adds the case name, which keeps the names unique across the combinations.
        return volumeName({std::get<0>(info.param), info.index}) + "_" +
               std::get<1>(info.param).name;
    });

struct SnapshotCase {
    std::string name;
    // Levels below the root's own entries: 0 gives a and top.txt, 1 adds a/b and
    // .hidden/visible.txt, and a/b/c.txt needs 2 or more.
    std::uint64_t depth;
    std::vector<std::string> expected;
};
void PrintTo(const SnapshotCase& c, std::ostream* os) {
    *os << c.name;
}

class SnapshotTest : public ::testing::TestWithParam<std::tuple<Volume, SnapshotCase>> {
protected:
    LockerFolder m_folder{std::get<0>(GetParam())};
};

// The tree mixes what is listed with what is left out: hidden names, both .cxsync folders with
// their content, the link and the pipe. A hidden folder is not listed itself, but visible files in
// it are.
TEST_P(SnapshotTest, ListsWhatSyncsInWalkOrder) {
    m_folder.writeFile("a/b/c.txt", "c");
    m_folder.writeFile("top.txt", "t");
    m_folder.writeFile(".hidden/visible.txt", "v");
    m_folder.writeFile(".hidden/.inner", "i");
    m_folder.writeFile(".cxsync/tmp/parked", "p");
    m_folder.writeFile("a/.cxsync/x", "p");
    std::filesystem::create_symlink("top.txt", (m_folder / "link").native());
    // Where the volume takes no pipes, the case holds without one.
    (void)::mkfifo((m_folder / "a/fifo").native().c_str(), 0600);

    std::vector<std::string> listed;
    for (const auto& info : filesystemSnapshot(m_folder.root(), std::get<1>(GetParam()).depth)) {
        listed.push_back(cxfs::RelativePath::create(info.path, m_folder.root()).utf8());
    }
    auto expected = std::get<1>(GetParam()).expected;
    // Siblings come in the listing's order; each folder still comes before its content.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto parent = cxfs::RelativePath(listed[i]).parent();
        if (!parent.empty()) {
            const auto at = std::find(listed.begin(), listed.end(), parent.utf8());
            // A parent missing from the list is accepted, as with .hidden/visible.txt, whose
            // folder is left out; a parent that is listed must stand earlier.
            EXPECT_TRUE(at == listed.end() || at < listed.begin() + static_cast<long>(i))
                << listed[i];
        }
    }
    // Sorted only after the check above, which needs the order as it was returned.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotTest,
    ::testing::Combine(
        ::testing::Values(Volume::Ext4, Volume::Mounted),
        ::testing::Values(
            SnapshotCase{"DepthZero", 0, {"a", "top.txt"}},
            SnapshotCase{"DepthOne", 1, {"a", "a/b", "top.txt", ".hidden/visible.txt"}},
            SnapshotCase{"Unlimited",
                         kUnlimitedDepth,
                         {"a", "a/b", "a/b/c.txt", "top.txt", ".hidden/visible.txt"}})),
    [](const auto& info) {
        return volumeName({std::get<0>(info.param), info.index}) + "_" +
               std::get<1>(info.param).name;
    });

// A root that does not exist counts as having no content and raises no exception.
TEST(SnapshotMissingRootTest, GivesAnEmptyList) {
    EXPECT_TRUE(filesystemSnapshot(cxfs::AbsolutePath("/var/tmp/no-such-locker-folder-here"),
                                   kUnlimitedDepth)
                    .empty());
}

}  // namespace
}  // namespace cxsync::test
