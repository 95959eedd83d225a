// A whole local scan: the walk over the pool, what a failing entry does to the run, touched paths,
// and local ids across a remount of the locker.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LocalDiscoveryFixture.h"
#include "cxfs/FilesystemException.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"
#include "support/OpenWatch.h"
#include "sync/CxSyncException.h"

namespace cxsync::test {
namespace {

namespace fs = std::filesystem;

// Whole scans are run over real locker folders, and the tasks, pin state paths and completeness
// they return are compared with what was done on disk. Entries are first brought into the state a
// finished sync leaves and then changed, so the scan has to find the difference between record and
// disk. LocalDiscoverySeams lets a test wrap the handling of an entry, replace the hash function
// or supply the thread pool, which is how failures and load are produced. A recurring rule is that
// no removal may go out while the new place of a moved file could not be examined.
class LocalDiscoveryTest : public ::testing::TestWithParam<Volume> {
protected:
    LocalDiscoveryFixture m_fixture{GetParam()};
};

TEST_P(LocalDiscoveryTest, AnEmptyFolderGivesNothingAndIsComplete) {
    cxtest::LogCapture log({"sync", "timer"}, cxlog::Level::debug);
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover();
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(pinStatePaths.empty());
    EXPECT_TRUE(complete);
    const auto text = log.text();
    EXPECT_NE(text.find("Start to detect local changes in '"), std::string::npos);
    EXPECT_NE(text.find(" is '" + m_fixture.folder().root().utf8() + "'"), std::string::npos);
    EXPECT_NE(text.find("'0' local changes detected in"), std::string::npos);
    EXPECT_NE(text.find("End of local change detection. Time: "), std::string::npos);
}

// Three synced entries vanish but only two removals are expected: the one for "gone" also covers
// "gone/inner.txt".
TEST_P(LocalDiscoveryTest, VanishedEntriesGiveOneRemovalPerTopmostEntry) {
    m_fixture.syncDirectory("gone", 1);
    m_fixture.syncFile("gone/inner.txt", 2);
    m_fixture.syncFile("g.txt", 3);
    m_fixture.syncFile("kept.txt", 4);
    fs::remove_all((m_fixture.folder() / "gone").native());
    fs::remove((m_fixture.folder() / "g.txt").native());

    cxtest::LogCapture log({"sync", "timer"}, cxlog::Level::debug);
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover();
    EXPECT_EQ(sorted(describeAll(tasks)),
              (std::vector<std::string>{"remove g.txt", "remove gone"}));
    EXPECT_TRUE(complete);
    EXPECT_EQ(m_fixture.hashes(), 0);
    const auto text = log.text();
    EXPECT_NE(text.find("'2' local changes detected in"), std::string::npos);
    EXPECT_NE(text.find("Local task detected: 'RemoveLocal(path: 'g.txt'"), std::string::npos);
}

TEST_P(LocalDiscoveryTest, AnUnchangedFileIsNotReadAndItsPinStateIsReported) {
    m_fixture.syncFile("keep.txt", 1);
    m_fixture.syncFile("offload.txt", 2);
    const auto before = m_fixture.attribute("offload.txt");
    // Only the pin state differs from what sync wrote; flags, node and size are written back as
    // read, so the file still counts as unchanged.
    m_fixture.setAttribute("offload.txt", before.flags, before.vexoId, before.fileSize,
                           cxfs::PinState::Unpinned);
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover();
    EXPECT_TRUE(tasks.empty());
    EXPECT_EQ(pinStatePaths, std::set<cxfs::RelativePath>{cxfs::RelativePath("offload.txt")});
    EXPECT_TRUE(complete);
    EXPECT_EQ(m_fixture.hashes(), 0);
}

TEST_P(LocalDiscoveryTest, AnUnchangedTreeIsScannedWithoutOpeningAnyFile) {
    m_fixture.syncDirectory("d", 1);
    m_fixture.syncFile("d/a.txt", 2);
    m_fixture.syncFile("d/b.txt", 3);
    m_fixture.syncFile("top.txt", 4);
    // Started after the sync steps, which open the files themselves. This asks for more than a
    // hash count of 0, since an open for another purpose than reading the content would show as
    // well.
    const OpenWatch watch({m_fixture.folder().root().native(), (m_fixture.folder() / "d").native()});
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover();
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(complete);
    EXPECT_EQ(watch.openedFiles(), std::vector<std::string>{});
}

TEST_P(LocalDiscoveryTest, ATouchedUnchangedFileIsReadOnceAndThenNoMore) {
    m_fixture.syncFile("a.txt", 1);
    // As touch(1) does it: both times to now, with nanoseconds.
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_fixture.folder() / "a.txt").native().c_str(), nullptr, 0),
              0);
    // The hash count adds up over the fixture's life, so expecting 1 after each scan means one
    // read in the first and none in the second and third.
    for (int scan = 1; scan <= 3; ++scan) {
        SCOPED_TRACE("scan " + std::to_string(scan));
        const auto [tasks, pinStatePaths, complete] = m_fixture.discover();
        EXPECT_TRUE(tasks.empty());
        EXPECT_TRUE(complete);
        EXPECT_EQ(m_fixture.hashes(), 1);
    }
}

TEST_P(LocalDiscoveryTest, ChangesAtOrBelowTouchedPathsAreDeferred) {
    m_fixture.syncDirectory("t", 1);
    m_fixture.syncFile("t/changed.txt", 2);
    m_fixture.syncFile("t/same.txt", 3);
    m_fixture.syncFile("direct.txt", 4);
    m_fixture.syncFile("free.txt", 5);
    // contentOf pads its number to four digits, so old and new content are both 21 characters long
    // and the size gives nothing away. The write does move the modification time away from the
    // synced one, 1600000002 for this file.
    m_fixture.folder().writeFile("t/changed.txt", contentOf(9));
    m_fixture.folder().writeFile("direct.txt", contentOf(8));
    m_fixture.folder().writeFile("free.txt", contentOf(7));
    m_fixture.folder().writeFile("t/new.txt", "new");
    const auto [tasks, pinStatePaths, complete] =
        m_fixture.discover({cxfs::RelativePath("t"), cxfs::RelativePath("direct.txt")});
    EXPECT_EQ(describeAll(tasks), std::vector<std::string>{"modify free.txt from free.txt"});
    EXPECT_FALSE(complete);
}

TEST_P(LocalDiscoveryTest, NeverMoreThanEightEntriesAtOnce) {
    for (int d = 0; d < 4; ++d) {
        for (int f = 0; f < 15; ++f) {
            m_fixture.folder().writeFile(fmt::format("d{}/f{:02}", d, f), "x");
        }
    }
    // Twice the limit, so that a peak of 8 or less comes from the scan and not from a shortage of
    // threads.
    async::threadpool_scheduler pool(16);
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    std::atomic<int> entries{0};
    LocalDiscoverySeams seams;
    seams.pool = &pool;
    seams.aroundEntry = [&](const FilesystemScanTask&, const std::function<void()>& detect) {
        const int now = ++inFlight;
        int seen = peak.load();
        // Raises the peak to now unless another thread has stored a value at least as high. A
        // failed exchange reloads seen, so the comparison is repeated with the current value.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        ++entries;
        // Keeps entries in flight long enough to overlap; without the pause the peak might not
        // reach the 2 demanded below.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        detect();
        --inFlight;
    };
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover({}, seams);
    EXPECT_LE(peak.load(), 8);
    EXPECT_GE(peak.load(), 2);
    EXPECT_EQ(entries.load(), 1 + 4 + 60);  // .cxsync, the folders, the files
    // One less than the 65 entries visited: .cxsync gives no task, which leaves the 4 folders and
    // 60 files as additions.
    EXPECT_EQ(tasks.size(), 64u);
    EXPECT_TRUE(complete);
}

// The new place of a moved file lies in a folder whose scan fails: the run must not send the
// removal of the old place, nor any other removal, and must say it is incomplete.
void arrangeMoveIntoFolder(LocalDiscoveryFixture& fixture) {
    fixture.syncDirectory("u", 1);
    fixture.syncFile("a.txt", 2);
    fixture.syncFile("other.txt", 3);
    fixture.syncFile("changed.txt", 4);
    // The rename keeps the inode and the attribute, so node 2 turns up at "u/a.txt" while its
    // record still says "a.txt".
    fs::rename((fixture.folder() / "a.txt").native(), (fixture.folder() / "u/a.txt").native());
    fs::remove((fixture.folder() / "other.txt").native());
    // Gives each run on this folder a modification. With one present, even the deferral of a known
    // node holds removals back, as the extraction matrix of the state tests shows.
    fixture.folder().writeFile("changed.txt", contentOf(5));
}

// The vanished "a.txt" and the file found at "u/a.txt" become one task that reuses the uploaded
// object, so "other.txt" is the only removal. The failing runs below start from the same
// arrangement.
TEST_P(LocalDiscoveryTest, WithoutFailureTheMoveIsOneModification) {
    arrangeMoveIntoFolder(m_fixture);
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover();
    EXPECT_EQ(sorted(describeAll(tasks)),
              (std::vector<std::string>{"modify changed.txt from changed.txt",
                                        "modify u/a.txt from a.txt reusing " +
                                            cloudId(2).toString() + " of " + nodeId(2).toString(),
                                        "remove other.txt"}));
    EXPECT_TRUE(complete);
}

TEST_P(LocalDiscoveryTest, AFailingFolderHoldsBackEveryRemoval) {
    arrangeMoveIntoFolder(m_fixture);
    LocalDiscoverySeams seams;
    seams.aroundEntry = [](const FilesystemScanTask& entry, const std::function<void()>& detect) {
        // Throws in place of detect(), so "u" is never listed and the moved file stays unseen;
        // "a.txt" then looks just like the deleted "other.txt".
        if (entry.path.utf8() == "u") {
            throw CxSyncException(SyncErrorType::cxSyncFailedToIterateDirectory, "no listing");
        }
        detect();
    };
    cxtest::LogCapture log({"sync", "timer"});
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover({}, seams);
    EXPECT_EQ(describeAll(tasks), std::vector<std::string>{"modify changed.txt from changed.txt"});
    EXPECT_FALSE(complete);
    const auto text = log.text();
    EXPECT_NE(text.find("could not detect local changes of 'name withheld', left for the next run: "
                        "'Error 04-"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("name withheld is 'u'"), std::string::npos);
}

TEST_P(LocalDiscoveryTest, AMovedFileThatCannotBeReadHoldsBackEveryRemoval) {
    arrangeMoveIntoFolder(m_fixture);
    LocalDiscoverySeams seams;
    seams.hashContent = [](const cxfs::AbsolutePath& path) {
        if (path.filename().utf8() == "a.txt") {
            throw cxfs::FilesystemException(cxfs::FilesystemException::ReadFailed, "bad block");
        }
        return cxfs::calculateSha1(path);
    };
    cxtest::LogCapture log({"sync", "timer"});
    const auto [tasks, pinStatePaths, complete] = m_fixture.discover({}, seams);
    EXPECT_EQ(describeAll(tasks), std::vector<std::string>{"modify changed.txt from changed.txt"});
    EXPECT_FALSE(complete);
    const auto text = log.text();
    const auto id = "local id " + std::to_string(m_fixture.info("u/a.txt").localId.get());
    EXPECT_NE(text.find("could not caluclate checksum of file '" + id +
                        "', file will be ignored. Error: 'Error 08-00040'"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(id + " is '" + (m_fixture.folder() / "u/a.txt").utf8() + "'"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Volumes, LocalDiscoveryTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

// Pool threads that honour file permissions although the tests run as root: capabilities are
// per thread, so each worker drops its own override of file modes.
class PermissionBoundPool {
public:
    static constexpr std::size_t kThreads = 4;

    PermissionBoundPool() {
        // Shared with the jobs: a worker may still be inside its wait after the count reached
        // zero, so the latch must outlive this constructor.
        const auto dropped = std::make_shared<std::latch>(kThreads + 1);
        const auto failures = std::make_shared<std::atomic<int>>(0);
        for (std::size_t i = 0; i < kThreads; ++i) {
            m_pool.schedule([dropped, failures] {
                if (!dropFileModeOverride()) {
                    // Counted and not thrown, so that the worker still arrives at the latch; a
                    // missing arrival would leave the constructor waiting for ever.
                    ++*failures;
                }
                dropped->arrive_and_wait();  // so that every thread takes one job
            });
        }
        // The fifth arrival, next to those of the four workers. No worker gets past the latch
        // before all have arrived, so no thread can take two jobs while another keeps its
        // capabilities.
        dropped->arrive_and_wait();
        if (failures->load() != 0) {
            throw std::runtime_error("capset failed");
        }
    }

    async::threadpool_scheduler& pool() { return m_pool; }

private:
    static bool dropFileModeOverride() {
        // A pid of 0 means the calling thread, which is why this has to run on each worker.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0) {
            return false;
        }
        // Both have to go, as either one lets a thread list a folder it has no permission for.
        // They are capabilities 1 and 2, so both lie in data[0], where the bits with the values 2
        // and 4 are cleared from the effective set; the permitted set is left alone.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            data[cap / 32].effective &= ~(1u << (cap % 32));
        }
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    async::threadpool_scheduler m_pool{kThreads};
};

TEST(LocalDiscoveryPermissions, AnUnlistableFolderHoldingAMovedFileSendsNoRemoval) {
    LocalDiscoveryFixture fixture(Volume::Ext4);
    arrangeMoveIntoFolder(fixture);
    const auto folder = fixture.folder() / "u";
    ASSERT_EQ(::chmod(folder.native().c_str(), 0), 0);
    PermissionBoundPool workers;
    LocalDiscoverySeams seams;
    // On threads that still override file modes, "u" would be listed in spite of its mode 0 and
    // the failure would not occur.
    seams.pool = &workers.pool();
    const auto [tasks, pinStatePaths, complete] = fixture.discover({}, seams);
    ::chmod(folder.native().c_str(), 0755);
    EXPECT_EQ(describeAll(tasks), std::vector<std::string>{"modify changed.txt from changed.txt"});
    EXPECT_FALSE(complete);
}

TEST(LocalDiscoveryStart, ARootThatIsALinkIsRefusedAtOnce) {
    LocalDiscoveryFixture fixture(Volume::Ext4);
    fixture.folder().makeDirectory("real");
    fs::create_symlink((fixture.folder() / "real").native(), (fixture.folder() / "link").native());
    // There is no get() on the result: the refusal has to come out of the call itself, not through
    // the future. The link leads to an ordinary folder, so the link alone is the reason.
    EXPECT_CX_THROW(discoverLocalUpdates(fixture.folder() / "link", {}, fixture.journalPtr()),
                    CxSyncException, 21,
                    "Only files and directory supported as file type. (path: '" +
                        (fixture.folder() / "link").utf8() + "')");
}

// Local ids are the inode numbers of the locker's cipher files, so they survive a remount and a
// remounted locker reads as unchanged, without a content read.
TEST(LocalDiscoveryRemount, LocalIdsStayTheSameAndNothingIsRead) {
    LocalDiscoveryFixture fixture(Volume::Mounted);
    fixture.syncDirectory("d", 1);
    fixture.syncFile("d/inner.txt", 2);
    fixture.syncFile("top.txt", 3);
    std::map<std::string, cxfs::TypeLocalFileID> before;
    for (const auto* path : {"d", "d/inner.txt", "top.txt"}) {
        before.emplace(path, fixture.info(path).localId);
    }

    fixture.folder().remount();

    for (const auto& [path, localId] : before) {
        EXPECT_EQ(fixture.info(path).localId, localId) << path;
    }
    // The records still hold the local ids and times from before the remount, so an empty result
    // means the remounted locker reports entries that match them.
    const auto [tasks, pinStatePaths, complete] = fixture.discover();
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(complete);
    EXPECT_EQ(fixture.hashes(), 0);
}

}  // namespace
}  // namespace cxsync::test
