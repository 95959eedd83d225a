// A journal on a mounted locker whose cipher blocks a killed process left torn.
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "JournalFixture.h"
#include "support/CipherFile.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "sync/journal/internal/Connection.h"

namespace cxsync::test {
namespace {

namespace fs = std::filesystem;
using journal::internal::openJournalDatabase;

constexpr std::uint64_t kPlainBlock = 4096;

constexpr int kCheckpointed = 40;
constexpr int kOnlyInTheLog = 25;

void insertRows(SQLite::Database& db, int first, int count) {
    SQLite::Statement insert(db, "INSERT INTO metadata (phash, path, type) VALUES (?, ?, 2)");
    for (int n = first; n < first + count; ++n) {
        insert.bind(1, n);
        insert.bind(2, "folder" + std::to_string(n));
        insert.exec();
        insert.reset();
    }
}

int rows(SQLite::Database& db) {
    return db.execAndGet("SELECT count(*) FROM metadata").getInt();
}

std::uintmax_t sizeOf(const std::string& file) {
    return fs::exists(file) ? fs::file_size(file) : 0;
}

class DamagedJournal : public ::testing::Test {
protected:
    std::string db() const { return m_folder.journalFile(lockerId()).utf8(); }
    std::string log() const { return db() + "-wal"; }

    // Rows in the database, and more in the write-ahead log that a kill left behind.
    void leaveRowsInTheLog() {
        auto journal = openJournalDatabase(db());
        insertRows(*journal, 0, kCheckpointed);
        journal->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        insertRows(*journal, kCheckpointed, kOnlyInTheLog);
        // As a kill leaves it: the log is not copied into the database on close.
        ASSERT_EQ(
            sqlite3_db_config(journal->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr),
            SQLITE_OK);
        journal.reset();
        m_logBytes = sizeOf(log());
        ASSERT_GE(m_logBytes, 32u + kOnlyInTheLog * (24u + kPlainBlock));
    }

    void leaveRowsInTheDatabase() {
        auto journal = openJournalDatabase(db());
        insertRows(*journal, 0, kCheckpointed);
        journal.reset();
        ASSERT_FALSE(fs::exists(log()));
    }

    // The kernel keeps no page of the files from before the damage.
    void remount() { m_folder.remount(); }

    LockerFolder m_folder{Volume::Mounted};
    std::uintmax_t m_logBytes = 0;
};

enum class Damage {
    none,
    // The block that holds the end of the first frame and the start of the second.
    logBlock,
    // The block that holds the end of the last frame: the one the next frame's write rewrites.
    lastLogBlock,
    // The next frame's write, killed after its first block: the block past the log's last whole
    // frame is torn, and recovery stops before it.
    blockPastTheLastLogFrame,
    // Page 1 of a journal with no log.
    databaseHeaderBlock,
    // A page of the database that the log holds, as a checkpoint killed while it copied the log
    // leaves it: the next checkpoint writes the whole page anew.
    databaseBlockInTheLog,
};

struct DamageCase {
    const char* name;
    Damage damage;
    int rowsAfter;
    bool logAside;
    bool databaseAside;
};

class DamagedJournalCases : public DamagedJournal,
                            public ::testing::WithParamInterface<DamageCase> {
protected:
    // The number of the first page in the log that the database also has (frames start after the
    // log's 32-byte header, each with the page number in its first four bytes, big-endian).
    std::uint64_t firstLoggedPage() const {
        const auto pages = sizeOf(db()) / kPlainBlock;
        std::ifstream in(log(), std::ios::binary);
        for (std::uint64_t offset = 32;; offset += 24 + kPlainBlock) {
            unsigned char number[4] = {};
            in.seekg(static_cast<std::streamoff>(offset));
            if (!in.read(reinterpret_cast<char*>(number), sizeof number)) {
                throw std::runtime_error("no page of the database in the log");
            }
            const std::uint64_t page =
                (std::uint64_t{number[0]} << 24) | (number[1] << 16) | (number[2] << 8) | number[3];
            if (page >= 1 && page <= pages) {
                return page;
            }
        }
    }

    void damage(Damage damage) {
        if (damage == Damage::databaseHeaderBlock) {
            leaveRowsInTheDatabase();
            tearCipherBlock(m_folder.cipherFileOf(cxfs::AbsolutePath(db())), 0);
            return;
        }
        leaveRowsInTheLog();
        const auto cipherLog = m_folder.cipherFileOf(cxfs::AbsolutePath(log()));
        switch (damage) {
            case Damage::logBlock:
                tearCipherBlock(cipherLog, 1);
                break;
            case Damage::lastLogBlock:
                tearCipherBlock(cipherLog, (sizeOf(log()) - 1) / kPlainBlock);
                break;
            case Damage::blockPastTheLastLogFrame: {
                std::ofstream out(log(), std::ios::binary | std::ios::app);
                out << std::string(kPlainBlock, '\0');
            }
                tearCipherBlock(cipherLog, (sizeOf(log()) - 1) / kPlainBlock);
                break;
            case Damage::databaseBlockInTheLog:
                tearCipherBlock(m_folder.cipherFileOf(cxfs::AbsolutePath(db())),
                                firstLoggedPage() - 1);
                break;
            default:
                break;
        }
    }
};

TEST_P(DamagedJournalCases, OpensWithWhatSurvivedAndKeepsTheDamagedFilesAside) {
    const auto& c = GetParam();
    damage(c.damage);
    const auto databaseBytes = sizeOf(db());
    const auto logBytes = sizeOf(log());
    remount();

    cxtest::LogCapture capture({"journal"}, cxlog::Level::debug);
    auto journal = openJournalDatabase(db());
    EXPECT_EQ(rows(*journal), c.rowsAfter);
    // Commits go through again.
    insertRows(*journal, 1000, 3);
    EXPECT_EQ(rows(*journal), c.rowsAfter + 3);
    EXPECT_EQ(journal->execAndGet("PRAGMA integrity_check").getString(), "ok");
    journal.reset();
    const auto logged = capture.text();

    EXPECT_EQ(fs::exists(log() + ".damaged"), c.logAside);
    if (c.logAside) {
        EXPECT_EQ(sizeOf(log() + ".damaged"), logBytes);
    }
    EXPECT_EQ(fs::exists(db() + ".damaged"), c.databaseAside);
    if (c.databaseAside) {
        EXPECT_EQ(sizeOf(db() + ".damaged"), databaseBytes);
    }
    const bool warned =
        logged.find("The journal '" + db() + "' does not open") != std::string::npos;
    EXPECT_EQ(warned, c.logAside || c.databaseAside) << logged;
    if (c.logAside || c.databaseAside) {
        EXPECT_NE(logged.find("disk I/O error"), std::string::npos) << logged;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mounted, DamagedJournalCases,
    ::testing::Values(
        DamageCase{"Undamaged", Damage::none, kCheckpointed + kOnlyInTheLog, false, false},
        DamageCase{"LogBlock", Damage::logBlock, kCheckpointed, true, false},
        DamageCase{"LastLogBlock", Damage::lastLogBlock, kCheckpointed, true, false},
        DamageCase{"BlockPastTheLastLogFrame", Damage::blockPastTheLastLogFrame,
                   kCheckpointed + kOnlyInTheLog, false, false},
        DamageCase{"DatabaseHeaderBlock", Damage::databaseHeaderBlock, 0, false, true},
        DamageCase{"DatabaseBlockInTheLog", Damage::databaseBlockInTheLog,
                   kCheckpointed + kOnlyInTheLog, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal held elsewhere is no damaged journal: it is refused as before, and nothing is renamed.
TEST_F(DamagedJournal, AJournalInUseIsRefusedAndLeftAsItIs) {
    leaveRowsInTheLog();
    const auto before = sizeOf(log());
    remount();
    // The lock another process's journal would hold.
    const int holder = ::open(db().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    try {
        journal::Journal refused(cxfs::AbsolutePath(db()), lockerId());
        ADD_FAILURE() << "opened a journal in use";
    } catch (const SQLite::Exception& error) {
        EXPECT_EQ(error.getErrorCode(), SQLITE_BUSY);
        EXPECT_EQ(std::string(error.what()),
                  "The journal '" + db() + "' is in use by another process");
    }
    ::close(holder);
    EXPECT_FALSE(fs::exists(log() + ".damaged"));
    EXPECT_FALSE(fs::exists(db() + ".damaged"));
    EXPECT_EQ(sizeOf(log()), before);
    auto journal = openJournalDatabase(db());
    EXPECT_EQ(rows(*journal), kCheckpointed + kOnlyInTheLog);
}

// A second damage leaves the first one's remains as they are.
TEST_F(DamagedJournal, AnEarlierDamagedLogIsNotReplaced) {
    leaveRowsInTheLog();
    const auto first = sizeOf(log());
    tearCipherBlock(m_folder.cipherFileOf(cxfs::AbsolutePath(log())), 1);
    remount();
    {
        auto journal = openJournalDatabase(db());
        ASSERT_EQ(rows(*journal), kCheckpointed);
        insertRows(*journal, 1000, kOnlyInTheLog);
        ASSERT_EQ(sqlite3_db_config(journal->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1,
                                    nullptr),
                  SQLITE_OK);
    }
    const auto second = sizeOf(log());
    tearCipherBlock(m_folder.cipherFileOf(cxfs::AbsolutePath(log())), 1);
    remount();
    EXPECT_EQ(rows(*openJournalDatabase(db())), kCheckpointed);
    EXPECT_EQ(sizeOf(log() + ".damaged"), first);
    EXPECT_EQ(sizeOf(log() + ".damaged-2"), second);
}

}  // namespace
}  // namespace cxsync::test
