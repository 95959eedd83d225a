// Journals keep their write-ahead-log index in process memory: connections of one process share
// it with SQLite's write-ahead semantics, another process is refused, a crash loses no committed
// row, and no "-shm" file is created or mapped, also on a real mounted locker.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "JournalFixture.h"
#include "support/LockerFolder.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/internal/Connection.h"
#include "sync/journal/internal/ProcessShmVfs.h"

namespace cxsync::test {
namespace {

using journal::internal::openJournalDatabase;

// The region size SQLite's write-ahead log uses for its index, 32 KiB. Direct calls must use the
// same value, because all regions of one index have one size.
constexpr int kRegion = 32768;

// Fetches the file object that SQLite uses for the main database, so that tests can call its
// methods below SQLite. It belongs to the connection and must not be used once that is closed.
sqlite3_file* mainFile(SQLite::Database& db) {
    sqlite3_file* file = nullptr;
    EXPECT_EQ(sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &file),
              SQLITE_OK);
    return file;
}

// Goes past SQLite, which does not know of locks taken this way. A test must release them itself
// before it runs statements on the database again.
int shmLock(SQLite::Database& db, int offset, int count, int flags) {
    auto* file = mainFile(db);
    return file->pMethods->xShmLock(file, offset, count, flags);
}

// Without extend, a region that does not exist yet gives a null pointer together with SQLITE_OK.
// Null is therefore a normal answer here and not an error.
volatile void* shmMap(SQLite::Database& db, int region, bool extend) {
    auto* file = mainFile(db);
    volatile void* out = nullptr;
    EXPECT_EQ(file->pMethods->xShmMap(file, region, kRegion, extend ? 1 : 0, &out), SQLITE_OK);
    return out;
}

long long count(SQLite::Database& db) {
    return db.execAndGet("SELECT count(*) FROM metadata").getInt64();
}

// Key 7 becomes the row (7, 'p7', 0). Callers use each key once per database.
void insert(SQLite::Database& db, int key) {
    db.exec("INSERT INTO metadata (phash, path, type) VALUES (" + std::to_string(key) + ", 'p" +
            std::to_string(key) + "', 0)");
}

// The kernel lists each mapping of the process with the path of its file, so a mapped file shows
// up as part of a line.
bool mapsMention(const std::string& needle) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class ProcessShmVfsTest : public ::testing::Test {
protected:
    std::string path() const { return (m_dir / "journal.db").string(); }
    // Each call makes a connection of its own. Dropping the returned pointer closes it.
    std::unique_ptr<SQLite::Database> open() const { return openJournalDatabase(path()); }

    TempDir m_dir;
};

TEST_F(ProcessShmVfsTest, NoSharedMemoryFileIsCreatedOrMapped) {
    auto first = open();
    auto second = open();
    // The write makes sure that log and index are really in use before the checks look for their
    // files.
    insert(*first, 1);
    EXPECT_EQ(count(*second), 1);
    EXPECT_TRUE(std::filesystem::exists(path() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path() + "-shm"));
    EXPECT_FALSE(mapsMention(".db-shm"));
    EXPECT_FALSE(mapsMention(path()));

    // SQLite's default VFS, on another file of the root disk, does map its index file.
    const auto other = (m_dir / "other.db").string();
    // The counter-check: it proves that mapsMention does find an index file when there is one.
    // Without it the checks above would also pass if the search never matched anything. The
    // connection has to stay open, as closing it removes the mapping.
    SQLite::Database plain(other, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    plain.execAndGet("PRAGMA journal_mode=WAL");
    plain.exec("CREATE TABLE t(x)");
    EXPECT_TRUE(mapsMention(other + "-shm"));
}

TEST_F(ProcessShmVfsTest, AReaderKeepsItsSnapshotWhileTheOtherConnectionCommits) {
    auto reader = open();
    auto writer = open();
    insert(*writer, 1);

    // The transaction begins deferred, so the snapshot is fixed by the first read, the count on
    // the next line, and not here. From then on the reader sees one row, however many the writer
    // commits.
    SQLite::Transaction snapshot(*reader);
    EXPECT_EQ(count(*reader), 1);
    insert(*writer, 2);
    insert(*writer, 3);
    EXPECT_EQ(count(*reader), 1);
    EXPECT_EQ(count(*writer), 3);
    snapshot.commit();
    // A new read outside the transaction takes a new snapshot and sees all three rows.
    EXPECT_EQ(count(*reader), 3);
}

TEST_F(ProcessShmVfsTest, ASecondWriterIsBusyUntilTheFirstCommits) {
    auto first = open();
    auto second = open();
    // With no waiting time the refusal comes back at once. Both connections are used by this one
    // thread, so waiting could not help: the first would never get to its commit.
    second->setBusyTimeout(0);

    // IMMEDIATE takes the write lock right away, while a plain BEGIN would wait for the first
    // write and let both connections in.
    first->exec("BEGIN IMMEDIATE");
    insert(*first, 1);
    try {
        second->exec("BEGIN IMMEDIATE");
        FAIL() << "a second writer was let in";
    } catch (const SQLite::Exception& error) {
        EXPECT_EQ(error.getErrorCode(), SQLITE_BUSY);
    }
    // Reading goes on meanwhile.
    EXPECT_EQ(count(*second), 0);
    first->exec("COMMIT");

    second->exec("BEGIN IMMEDIATE");
    insert(*second, 2);
    second->exec("COMMIT");
    EXPECT_EQ(count(*first), 2);
}

TEST_F(ProcessShmVfsTest, ThreadsReadWholeCommitsWhileOneWrites) {
    constexpr int kBatches = 60;
    constexpr int kBatchSize = 20;
    // Opened and closed at once, so that the tables exist before the first reader counts.
    open();  // the tables
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            auto db = open();
            long long last = 0;
            while (!done.load()) {
                SQLite::Transaction snapshot(*db);
                const auto seen = count(*db);
                // A snapshot never goes back and never shows half a batch.
                if (seen < last || seen % kBatchSize != 0 || count(*db) != seen) {
                    ++faults;
                }
                last = seen;
                snapshot.commit();
            }
        });
    }
    {
        auto db = open();
        for (int b = 0; b < kBatches; ++b) {
            SQLite::Transaction batch(*db);
            for (int i = 0; i < kBatchSize; ++i) {
                // The keys run on without gaps or repeats: batch 2, row 5 gets 2 * 20 + 5 = 45,
                // and the last one is 1199.
                insert(*db, b * kBatchSize + i);
            }
            batch.commit();
        }
    }
    // Set only after the writer has finished and closed its connection, so the readers run beside
    // all 60 batches. The fault count is read after the joins, when no thread can change it any
    // more.
    done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(count(*open()), kBatches * kBatchSize);
}

// Lock slots of the index, taken by two connections of the process.
struct LockCase {
    const char* name;
    // A request covers count slots from offset on: offset 3 with count 3 means the slots 3, 4 and
    // 5.
    int firstOffset, firstCount, firstFlags;
    int secondOffset, secondCount, secondFlags;
    int expected;
};

constexpr int kShared = SQLITE_SHM_LOCK | SQLITE_SHM_SHARED;
constexpr int kExclusive = SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE;

class ProcessShmLockTest : public ProcessShmVfsTest,
                           public ::testing::WithParamInterface<LockCase> {};

TEST_P(ProcessShmLockTest, SecondConnectionGetsTheSlotOrBusy) {
    const auto& c = GetParam();
    auto first = open();
    auto second = open();
    ASSERT_EQ(shmLock(*first, c.firstOffset, c.firstCount, c.firstFlags), SQLITE_OK);
    EXPECT_EQ(shmLock(*second, c.secondOffset, c.secondCount, c.secondFlags), c.expected);
    // The first one's own request again is never a conflict with itself.
    EXPECT_EQ(shmLock(*first, c.firstOffset, c.firstCount, c.firstFlags), SQLITE_OK);

    // Swaps the lock bit for the unlock bit and keeps the shared or exclusive bit, because a slot
    // must be released in the mode in which it was taken.
    const auto unlock = [](int flags) { return (flags & ~SQLITE_SHM_LOCK) | SQLITE_SHM_UNLOCK; };
    // Only a granted request leaves something to release. After a busy answer the second
    // connection holds nothing, not even a part of its range.
    if (c.expected == SQLITE_OK) {
        ASSERT_EQ(shmLock(*second, c.secondOffset, c.secondCount, unlock(c.secondFlags)),
                  SQLITE_OK);
    }
    ASSERT_EQ(shmLock(*first, c.firstOffset, c.firstCount, unlock(c.firstFlags)), SQLITE_OK);
    // Once released, the second one gets what it asked for.
    EXPECT_EQ(shmLock(*second, c.secondOffset, c.secondCount, c.secondFlags), SQLITE_OK);
    EXPECT_EQ(shmLock(*second, c.secondOffset, c.secondCount, unlock(c.secondFlags)), SQLITE_OK);
    // The slots are free for the database again.
    insert(*first, 1);
    EXPECT_EQ(count(*second), 1);
}

// Two cases use ranges. Slots 0 and 1 beside 2 to 7 do not touch, so both are granted, and
// together they take all eight slots. Slots 3 to 5 against a shared lock on 5 share one slot, and
// that one is enough to refuse the whole range.
INSTANTIATE_TEST_SUITE_P(
    Slots, ProcessShmLockTest,
    ::testing::Values(
        LockCase{"SharedBesideShared", 3, 1, kShared, 3, 1, kShared, SQLITE_OK},
        LockCase{"SharedAgainstExclusive", 3, 1, kExclusive, 3, 1, kShared, SQLITE_BUSY},
        LockCase{"ExclusiveAgainstShared", 3, 1, kShared, 3, 1, kExclusive, SQLITE_BUSY},
        LockCase{"ExclusiveAgainstExclusive", 0, 1, kExclusive, 0, 1, kExclusive, SQLITE_BUSY},
        LockCase{"ExclusiveOnOtherSlots", 0, 2, kExclusive, 2, 6, kExclusive, SQLITE_OK},
        LockCase{"RangeOverlappingOneShared", 5, 1, kShared, 3, 3, kExclusive, SQLITE_BUSY},
        LockCase{"SharedBesideExclusiveElsewhere", 7, 1, kExclusive, 6, 1, kShared, SQLITE_OK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessShmVfsTest, RequestsOutsideTheSlotsAreErrors) {
    auto db = open();
    // SQLite has eight slots, 0 to 7. Two slots from 7 on would reach slot 8, which does not
    // exist. The lines below try a negative offset, an empty range and a lock request that names
    // no mode.
    EXPECT_NE(shmLock(*db, SQLITE_SHM_NLOCK - 1, 2, kShared), SQLITE_OK);
    EXPECT_NE(shmLock(*db, -1, 1, kShared), SQLITE_OK);
    EXPECT_NE(shmLock(*db, 0, 0, kShared), SQLITE_OK);
    EXPECT_NE(shmLock(*db, 0, 1, SQLITE_SHM_LOCK), SQLITE_OK);
}

TEST_F(ProcessShmVfsTest, RegionsAreZeroedSharedAndFreedWithTheLastConnection) {
    constexpr int kFar = 6;  // far beyond what a small log needs
    {
        auto first = open();
        auto second = open();
        // Looking without extend must not create the region, so the first answer is null. The next
        // call extends the index and gets memory.
        EXPECT_EQ(shmMap(*first, kFar, false), nullptr);
        auto* region = static_cast<volatile unsigned char*>(shmMap(*first, kFar, true));
        ASSERT_NE(region, nullptr);
        bool zero = true;
        for (int i = 0; i < kRegion; ++i) {
            zero = zero && region[i] == 0;
        }
        EXPECT_TRUE(zero);
        region[100] = 42;
        // The same address, not just equal content: both connections work on one piece of memory,
        // so a write by one is visible to the other without any copying.
        EXPECT_EQ(shmMap(*second, kFar, false), region);
        // The connection that created the region goes first. The memory must outlive it, because
        // the second one still uses the index.
        first.reset();
        EXPECT_EQ(static_cast<volatile unsigned char*>(shmMap(*second, kFar, false))[100], 42);
    }
    auto again = open();
    // Both connections are closed by now and the index went with them. A region 6 left over from
    // before would be found here, with the old 42 in it.
    EXPECT_EQ(shmMap(*again, kFar, false), nullptr);
}

TEST_F(ProcessShmVfsTest, AnotherProcessIsRefusedWhileThisOneHoldsTheJournal) {
    auto held = open();
    const auto file = path();
    const auto child = runInChild([&]() -> std::string {
        try {
            openJournalDatabase(file);
            return "opened";
        } catch (const SQLite::Exception& error) {
            // Code and message travel as one string, because the child can hand its result back
            // only as output. The parent can then check both in a single comparison.
            return std::to_string(error.getErrorCode()) + " " + error.what();
        }
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, std::to_string(SQLITE_BUSY) + " The journal '" + file +
                                "' is in use by another process");

    // The lock belongs to the open connection and not to the life of the process, so a second
    // child can open the journal while this process goes on running.
    held.reset();
    EXPECT_EQ(runInChild([&]() -> std::string {
                  openJournalDatabase(file);
                  return "opened";
              }).output,
              "opened");
}

TEST_F(ProcessShmVfsTest, ThisProcessIsRefusedWhileAnotherHoldsTheJournal) {
    const auto file = cxfs::AbsolutePath(path());
    {
        // The inner block bounds the child's life: at its end the child is destroyed and its lock
        // with it, and only then is the journal opened below.
        LiveChild child([&](const auto& say) {
            journal::Journal journal(file, lockerId());
            // Said after the journal is open. The parent waits for this line, so its own attempt
            // cannot run before the lock is held.
            say("open");
            for (;;) {
                ::pause();
            }
        });
        std::string line;
        ASSERT_TRUE(child.readLine(line));
        ASSERT_EQ(line, "open");
        try {
            // The child holds a Journal and this is a DelayedJournal: the refusal works across
            // both classes, and its message names the file.
            journal::DelayedJournal refused(file, lockerId());
            FAIL() << "opened beside another process";
        } catch (const SQLite::Exception& error) {
            EXPECT_EQ(error.getErrorCode(), SQLITE_BUSY);
            EXPECT_NE(std::string(error.what()).find(file.utf8()), std::string::npos);
        }
    }
    // The lock went with the killed process.
    journal::Journal journal(file, lockerId());
}

TEST_F(ProcessShmVfsTest, AKilledWriterLeavesEveryCommittedRowInTheLog) {
    const auto file = cxfs::AbsolutePath(path());
    LiveChild child([&](const auto& say) {
        journal::DelayedJournal journal(file, lockerId());
        for (int n = 0;; ++n) {
            // No delay is started, so each record is committed on its own. The number is sent only
            // after that, which makes every number read by the parent a row that must survive the
            // kill.
            journal.set_file_record(fileRecord(fmt::format("row{}", n), n));
            say(std::to_string(n));
        }
    });
    std::string line;
    int acknowledged = -1;
    // Ends at 200, or earlier if the child stops talking; the assertion after the kill tells the
    // two apart. The child may be some rows ahead by then, and those are not checked.
    while (acknowledged < 200 && child.readLine(line)) {
        acknowledged = std::stoi(line);
    }
    child.kill();
    ASSERT_GE(acknowledged, 200);
    // The rows are in the log only; the next open rebuilds the index from it.
    ASSERT_TRUE(std::filesystem::exists(path() + "-wal"));
    // A killed process cannot do the clean-up of a normal close, which would move the rows into
    // the database and remove the log.
    EXPECT_GT(std::filesystem::file_size(path() + "-wal"), 0u);
    EXPECT_FALSE(std::filesystem::exists(path() + "-shm"));

    journal::Journal journal(file, lockerId());
    // Includes the last acknowledged number: if that is 200, the rows 0 to 200 are checked, 201 in
    // all.
    for (int n = 0; n <= acknowledged; ++n) {
        ASSERT_TRUE(journal.get_file_record(cxfs::RelativePath(fmt::format("row{}", n)))) << n;
    }
    auto db = open();
    EXPECT_EQ(db->execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// The journal on the locker's own mount, served by this process.
class MountedJournalTest : public ::testing::Test {
protected:
    // Places the journal inside the locker itself, in the journals directory below its root, so
    // that all its file access goes through the mount.
    cxfs::AbsolutePath journalFile() const {
        return common::createJournalsDirectory(m_folder.root()) /
               journal::Journal::generateDbName(lockerId());
    }

    LockerFolder m_folder{Volume::Mounted};
};

TEST_F(MountedJournalTest, NothingOfTheJournalIsMapped) {
    const auto file = journalFile();
    journal::Journal journal(file, lockerId());
    journal::DelayedJournal delayed(file, lockerId());
    // Has to come before the delayed write. SQLite lets one connection write at a time, and from
    // then on the open transaction has that place.
    journal.set_file_record(fileRecord("direct", 2));
    delayed.initDelay();
    delayed.set_file_record(fileRecord("held", 1));
    // The other connection reads beside the open transaction.
    EXPECT_TRUE(journal.get_file_record(cxfs::RelativePath("direct")));
    // The row is written but not committed, so the other connection must not see it until
    // commitDelayedChanges has run.
    EXPECT_FALSE(journal.get_file_record(cxfs::RelativePath("held")));
    EXPECT_FALSE(mapsMention(".db-shm"));
    // Searching for the root covers the database, its log and any other file of the locker, not
    // just the index.
    EXPECT_FALSE(mapsMention(m_folder.root().utf8()));
    EXPECT_FALSE(std::filesystem::exists(file.utf8() + "-shm"));
    delayed.commitDelayedChanges();
    EXPECT_TRUE(journal.get_file_record(cxfs::RelativePath("held")));
}

TEST_F(MountedJournalTest, AnotherProcessIsRefusedThroughTheMount) {
    const auto file = journalFile();
    journal::Journal journal(file, lockerId());
    // The child reaches the file through a mount that the parent serves, so the parent has to go
    // on answering requests while it waits for the child's result.
    const auto child = runInChild([&]() -> std::string {
        try {
            journal::Journal refused(file, lockerId());
            return "opened";
        } catch (const SQLite::Exception& error) {
            return std::to_string(error.getErrorCode());
        }
    });
    EXPECT_EQ(child.output, std::to_string(SQLITE_BUSY));
}

TEST_F(MountedJournalTest, OpeningAndClosingJournalsBesideFileTrafficCompletes) {
    const auto file = journalFile();
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> traffic;
    for (int t = 0; t < 3; ++t) {
        // The number is captured by value, because the loop goes on changing its variable while
        // the thread runs. It gives each thread a file and a fill letter of its own.
        traffic.emplace_back([&, t] {
            const auto name = (m_folder / fmt::format("traffic{}.bin", t)).utf8();
            std::vector<char> block(64 * 1024, static_cast<char>('a' + t));
            while (!done.load()) {
                const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd < 0) {
                    ++failures;
                    // There is no descriptor to write to or close, so the pass ends here and the
                    // next one tries again.
                    continue;
                }
                // A short write or read counts as a failure too. The fsync pushes the block out
                // before it is read back, so each pass sends real work through the mount.
                if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()) ||
                    ::fsync(fd) != 0 ||
                    ::pread(fd, block.data(), block.size(), 0) !=
                        static_cast<ssize_t>(block.size())) {
                    ++failures;
                }
                ::close(fd);
            }
        });
    }
    for (int round = 0; round < 40; ++round) {
        // Both journals close at the end of each round, so the index is set up and given up 40
        // times while the threads keep the mount busy. A deadlock between the two would show as a
        // test that never ends.
        journal::Journal journal(file, lockerId());
        journal::DelayedJournal delayed(file, lockerId());
        delayed.initDelay();
        delayed.set_file_record(fileRecord(fmt::format("round{}", round), round));
        delayed.commitDelayedChanges();
        ASSERT_TRUE(journal.get_file_record(cxfs::RelativePath(fmt::format("round{}", round))));
    }
    done = true;
    for (auto& thread : traffic) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    journal::Journal journal(file, lockerId());
    // The empty path stands for the whole tree. One record per round, round0 to round39, must have
    // survived all the closing and reopening.
    EXPECT_EQ(journal.get_file_records_below_path(cxfs::RelativePath()).size(), 40u);
}

}  // namespace
}  // namespace cxsync::test
