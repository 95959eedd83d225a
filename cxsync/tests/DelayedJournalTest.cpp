/*
 * Exercises the delayed journal's cycle of initDelay, writes, then commit or rollback, including
 * misuse, destruction halfway and a commit that fails on disk. Two connections share one file:
 * writes go through delayed(), while stored() looks through the fixture's plain journal and so
 * sees only what has been committed. Several tests start a second delay at the end to show that
 * the instance has returned to its idle state.
 */
#include "sync/journal/DelayedJournal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <SQLiteCpp/Exception.h>

#include "JournalFixture.h"
#include "cxlog/Log.h"
#include "sync/CxSyncException.h"

namespace cxsync::test {
namespace {

class DelayedJournalTest : public JournalFixture {
protected:
    // Opened on first use and kept, so that consecutive calls act on the same held transaction.
    // After m_delayed.reset() another call would open a new instance.
    journal::DelayedJournal& delayed() {
        if (!m_delayed) {
            m_delayed = std::make_unique<journal::DelayedJournal>(file(), lockerId());
        }
        return *m_delayed;
    }
    // Asks the other connection, so true means committed and not merely written.
    bool stored(const std::string& path) {
        return journal().get_file_record(cxfs::RelativePath(path)).has_value();
    }

    // A member of the derived class, hence destroyed before the base fixture's members, among them
    // the folder with the database file.
    std::unique_ptr<journal::DelayedJournal> m_delayed;
};

// With no delay active each write commits by itself, so there is nothing left for the rollback to
// undo.
TEST_F(DelayedJournalTest, WithoutADelayCommitAndRollbackChangeNothing) {
    delayed().set_file_record(fileRecord("a", 1));
    delayed().commitDelayedChanges();
    delayed().rollbackDelayedChanges();
    EXPECT_TRUE(stored("a"));
}

TEST_F(DelayedJournalTest, CommittedWritesBecomeVisibleAsOne) {
    delayed().initDelay();
    delayed().set_file_record(fileRecord("a", 1));
    delayed().set_file_record(fileRecord("b", 2));
    EXPECT_FALSE(stored("a"));  // the other connection still sees the state before the delay
    delayed().commitDelayedChanges();
    EXPECT_TRUE(stored("a"));
    EXPECT_TRUE(stored("b"));
}

TEST_F(DelayedJournalTest, RolledBackWritesLeaveNoTrace) {
    delayed().set_file_record(fileRecord("kept", 1));
    delayed().initDelay();
    delayed().set_file_record(fileRecord("a", 2));
    // An insert and a delete are both pending here; the rollback has to drop "a" and bring "kept"
    // back.
    delayed().delete_file_record(cxfs::RelativePath("kept"), true);
    delayed().rollbackDelayedChanges();
    EXPECT_TRUE(stored("kept"));
    EXPECT_FALSE(stored("a"));

    // Idle again: a new delay can start.
    delayed().initDelay();
    delayed().set_file_record(fileRecord("b", 3));
    delayed().commitDelayedChanges();
    EXPECT_TRUE(stored("b"));
}

TEST_F(DelayedJournalTest, RecursiveDeleteJoinsTheHeldTransaction) {
    delayed().set_file_record(directoryRecord("d", 1));
    delayed().set_file_record(fileRecord("d/x", 2));
    delayed().set_file_record(fileRecord("d/y/z", 3));
    delayed().initDelay();
    delayed().delete_file_record(cxfs::RelativePath("d"), true);
    // Deleting a record that doesn't exist must leave the held transaction open, or the rollback
    // below could not restore the three records.
    delayed().delete_file_record(fileRecord("nothing", 9), true);
    // Read through the delaying connection itself, which sees its own uncommitted deletes.
    EXPECT_TRUE(delayed().get_file_records_below_path(cxfs::RelativePath()).empty());
    delayed().rollbackDelayedChanges();
    EXPECT_EQ(delayed().get_file_records_below_path(cxfs::RelativePath()).size(), 3u);

    delayed().initDelay();
    delayed().delete_file_record(directoryRecord("d", 1), true);
    delayed().commitDelayedChanges();
    EXPECT_TRUE(journal().get_file_records_below_path(cxfs::RelativePath()).empty());
}

TEST_F(DelayedJournalTest, SecondInitDelayThrowsAndTheFirstStaysActive) {
    delayed().initDelay();
    delayed().set_file_record(fileRecord("a", 1));
    EXPECT_THROW(delayed().initDelay(), SQLite::Exception);
    // Written after the refused call: had the exception ended the first transaction, "b" would
    // have been committed on its own and survived the rollback.
    delayed().set_file_record(fileRecord("b", 2));
    delayed().rollbackDelayedChanges();
    EXPECT_FALSE(stored("a"));
    EXPECT_FALSE(stored("b"));
}

TEST_F(DelayedJournalTest, DestroyingWhileDelayingDiscardsTheWrites) {
    delayed().initDelay();
    delayed().set_file_record(fileRecord("a", 1));
    // The destructor runs with the transaction still open and has to discard it.
    m_delayed.reset();
    EXPECT_FALSE(stored("a"));
    EXPECT_EQ(rawCount("metadata"), 0);
}

// While the delayed journal holds its transaction, the other connection of the locker keeps
// reading and its writes wait for the commit instead of failing with "database is locked".
TEST_F(DelayedJournalTest, OtherConnectionWaitsForTheHeldTransaction) {
    journal().set_file_record(fileRecord("before", 1));
    delayed().initDelay();
    delayed().set_file_record(fileRecord("delayed", 2));

    // Shows that the thread is running, not that its write has reached the lock; either way both
    // records must be there at the end.
    std::atomic<bool> started{false};
    std::exception_ptr failure;
    std::thread writer([&] {
        started = true;
        try {
            journal().set_file_record(fileRecord("plain", 3));
        } catch (...) {
            // An exception that leaves a thread's function terminates the process, so it is
            // carried out and checked after the join.
            failure = std::current_exception();
        }
    });
    while (!started) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(delayed().get_file_record(cxfs::RelativePath("before")));
    delayed().commitDelayedChanges();
    writer.join();
    EXPECT_FALSE(failure);
    EXPECT_TRUE(stored("delayed"));
    EXPECT_TRUE(stored("plain"));
}

// A commit that cannot write its pages (here: the file-size limit of the process) reports the
// failure instead of success, and a rollback afterwards leaves the journal as it was.
TEST_F(DelayedJournalTest, FailedCommitThrowsAndKeepsTheJournalAsBefore) {
    delayed().set_file_record(fileRecord("before", 1));
    delayed().initDelay();
    // The 207-character paths alone make about 414,000 bytes, far more than the 64 KiB of growth
    // allowed below, so the commit can't fit.
    for (int n = 0; n < 2000; ++n) {
        delayed().set_file_record(fileRecord(fmt::format("folder/{:0200d}", n), n + 10));
    }

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal kills the process. Ignored, it lets the write fail with an error that
    // SQLite can report.
    auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    const auto walSize = std::filesystem::file_size(file().utf8() + "-wal");
    rlimit small = previous;
    // Only the soft limit is lowered, which lets an unprivileged process raise it again
    // afterwards.
    small.rlim_cur = walSize + 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is stored and checked later, since the limit applies to every file this process
    // writes and has to be lifted first. It stays empty if the commit reports success, which then
    // fails the comparison with the code.
    std::optional<std::uint32_t> code;
    std::string message;
    try {
        delayed().commitDelayedChanges();
    } catch (const CxSyncException& error) {
        code = error.errorCode();
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(code, 400001u);
    EXPECT_NE(message.find("Failed to commit delayed changes. Error: '"), std::string::npos)
        << message;
    delayed().rollbackDelayedChanges();
    EXPECT_TRUE(stored("before"));
    // Only "before" is left; none of the 2000 pending records got through.
    EXPECT_EQ(rawCount("metadata"), 1);

    // The instance is usable again.
    delayed().initDelay();
    delayed().set_file_record(fileRecord("after", 2));
    delayed().commitDelayedChanges();
    EXPECT_TRUE(stored("after"));
}

TEST_F(DelayedJournalTest, LogsWhatItSkipsAndDiscards) {
    const auto logFile = m_dir / "core.log";
    ASSERT_TRUE(cxlog::initialize(false, logFile, {"delayedJournal"}, cxlog::Level::debug,
                                  cxlog::Level::debug, cxlog::LoggingPolicy::synchronous));
    delayed().commitDelayedChanges();
    delayed().initDelay();
    delayed().set_file_record(fileRecord("a", 1));
    m_delayed.reset();
    // Closes the log before the file is read. The expected texts are matched letter for letter, so
    // rewording a message means changing it here too.
    cxlog::shutdown();

    std::stringstream text;
    text << std::ifstream(logFile).rdbuf();
    for (const char* line :
         {"Commiting delayed changes", "Transaction not initialized. Commit skipped",
          "Delayed changes weren't commited to the journal. Changes will be rollback."}) {
        EXPECT_NE(text.str().find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace cxsync::test
