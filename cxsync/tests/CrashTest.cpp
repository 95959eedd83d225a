// A process killed at any point leaves a journal that opens, passes SQLite's integrity check,
// holds every record whose write had returned and nothing of an unfinished transaction.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include <SQLiteCpp/Database.h>

#include "ChildProcess.h"
#include "JournalFixture.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/internal/ProcessShmVfs.h"

namespace cxsync::test {
namespace {

// Holds only the folder, no open journal: the child is forked, and a SQLite connection must not be
// carried across a fork. Each process therefore opens its own.
class CrashTest : public ::testing::Test {
protected:
    cxfs::AbsolutePath file() const { return cxfs::AbsolutePath((m_dir / "journal.db").string()); }

    // Uses a separate read-only connection on the same VFS the journal module supplies, because
    // the tests call this while their own journal has the file open.
    std::string integrity() {
        SQLite::Database db(file().utf8(), SQLite::OPEN_READONLY, 0,
                            journal::internal::processShmVfs());
        return db.execAndGet("PRAGMA integrity_check").getString();
    }

    TempDir m_dir;
};

TEST_F(CrashTest, KillDuringAHeldTransactionLeavesNoTrace) {
    const auto path = file();
    LiveChild child([&](const auto& say) {
        journal::DelayedJournal journal(path, lockerId());
        journal.set_file_record(fileRecord("committed", 1));
        journal.initDelay();
        // The zero-padded names are 108 characters long, which puts over 300,000 bytes of path
        // text into the one open transaction.
        for (int n = 0; n < 3000; ++n) {
            journal.set_file_record(fileRecord(fmt::format("pending/{:0100d}", n), n + 2));
        }
        // Sent after the last write and before any commit, so the parent's kill is sure to hit a
        // held transaction.
        say("ready");
        for (;;) {
            ::pause();
        }
    });
    std::string line;
    ASSERT_TRUE(child.readLine(line));
    ASSERT_EQ(line, "ready");
    child.kill();

    // Opening the journal is what makes SQLite recover, so it comes before the integrity check.
    journal::Journal journal(path, lockerId());
    EXPECT_EQ(integrity(), "ok");
    auto records = journal.get_file_records_below_path(cxfs::RelativePath());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path.unixString(), "committed");
}

TEST_F(CrashTest, KillAmidCommitsKeepsEveryRecordThatWasWritten) {
    const auto path = file();
    LiveChild child([&](const auto& say) {
        journal::DelayedJournal journal(path, lockerId());
        for (int n = 0;; ++n) {
            if (n % 10 == 0) {
                // Batches as well as single writes: a batch is acknowledged after its commit.
                journal.initDelay();
                for (int i = 0; i < 50; ++i) {
                    journal.set_file_record(fileRecord(fmt::format("batch{}/{}", n, i), n));
                }
                journal.commitDelayedChanges();
            } else {
                journal.set_file_record(fileRecord(fmt::format("single{}", n), n));
            }
            // Reported only once the write or commit has returned; the parent may therefore demand
            // every number it has read.
            say(std::to_string(n));
        }
    });
    std::string line;
    int acknowledged = -1;
    // Numbers arrive in order, so this stops at 300. The child runs on until the kill and may have
    // stored more than was read.
    while (acknowledged < 300 && child.readLine(line)) {
        acknowledged = std::stoi(line);
    }
    child.kill();
    ASSERT_GE(acknowledged, 300);

    journal::Journal journal(path, lockerId());
    EXPECT_EQ(integrity(), "ok");
    for (int n = 0; n <= acknowledged; ++n) {
        // A batch is looked up by its last file, for example "batch20/49" for n = 20.
        const auto name = n % 10 == 0 ? fmt::format("batch{}/49", n) : fmt::format("single{}", n);
        ASSERT_TRUE(journal.get_file_record(cxfs::RelativePath(name))) << name;
    }
    // Batches are whole or absent.
    for (int n = 0;; n += 10) {
        // Runs past the last acknowledged batch up to the first absent one, so a batch cut off by
        // the kill is covered too. The lookup must go by folder: "batch10" has to give 50 records
        // although "batch100" exists as well.
        auto batch = journal.get_file_records_below_path(cxfs::RelativePath(fmt::format("batch{}", n)));
        if (batch.empty()) {
            break;
        }
        EXPECT_EQ(batch.size(), 50u) << n;
    }
}

}  // namespace
}  // namespace cxsync::test
