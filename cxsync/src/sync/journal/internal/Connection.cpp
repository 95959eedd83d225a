#include "sync/journal/internal/Connection.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <filesystem>

#include "cxfs/FileOperations.h"
#include "cxlog/Log.h"
#include "sync/journal/internal/ProcessShmVfs.h"

namespace cxsync::journal::internal {

const std::array<const char*, 8> kSchemaStatements = {
    "CREATE TABLE IF NOT EXISTS metadata(phash INTEGER(8), pathlen INTEGER, path VARCHAR(4096), "
    "inode INTEGER, modtime INTEGER(8), type INTEGER, md5 VARCHAR(32),fileid VARCHAR(128), "
    "filesize BIGINT,contentChecksum TEXT, PRIMARY KEY(phash))",
    "CREATE TABLE IF NOT EXISTS blacklist (path VARCHAR(4096), lastTryEtag VARCHAR(32), "
    "lastTryModtime INTEGER(8), retrycount INTEGER, errorstring VARCHAR(4096), lastTryTime "
    "INTEGER(8), ignoreDuration INTEGER(8), renameTarget VARCHAR(4096), errorCategory INTEGER, "
    "PRIMARY KEY(path))",
    "CREATE TABLE IF NOT EXISTS conflicts(path TEXT PRIMARY KEY, baseFileId TEXT, baseEtag TEXT, "
    "baseModtime INTEGER)",
    "CREATE TABLE IF NOT EXISTS treemetadatanodes(type TEXT, id TEXT, url VARCHAR(4096), path "
    "VARCHAR(4096),size INTEGER, mtime INTEGER, checksum TEXT, key BLOB, iv BLOB, tag "
    "BLOB,PRIMARY KEY(url))",
    "CREATE TABLE IF NOT EXISTS version(major INTEGER(8), minor INTEGER(8), patch INTEGER(8))",
    "CREATE TABLE IF NOT EXISTS uploadedcache(checksum TEXT, cloudId TEXT, key BLOB, iv BLOB, tag "
    "BLOB, filesize BIGINT, createdAt BIGINT, PRIMARY KEY(checksum))",
    // Added later: an older journal gains it on its next open and keeps every other table.
    "CREATE TABLE IF NOT EXISTS itemversions(itemId TEXT PRIMARY KEY, version TEXT, signature "
    "BLOB, superseded BLOB)",
    // Listings of a folder's records search by path range.
    "CREATE INDEX IF NOT EXISTS metadata_path ON metadata(path)",
};

namespace {

constexpr std::string_view kJournalLog = "journal";

// A short write of a killed process leaves its cipher block half new, half old, and the block
// fails authentication on every later read. In the database or in a frame that the log's
// recovery reads, the open fails. Faults of the file system's own machinery are no damage, and
// neither is a file that is no database at all: a tear reads as an I/O error, never as other bytes.
bool isDamage(const SQLite::Exception& error) {
    switch (error.getExtendedErrorCode()) {
        case SQLITE_IOERR_NOMEM:
        case SQLITE_IOERR_LOCK:
        case SQLITE_IOERR_SHMLOCK:
        case SQLITE_IOERR_SHMMAP:
        case SQLITE_IOERR_SHMSIZE:
            return false;
        default:
            break;
    }
    const int primary = error.getErrorCode() & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_CORRUPT;
}

// A torn block can also lie past the log's last whole frame, where recovery stops reading: the
// next frame written there would read it back and fail every commit from then on. Emptying the
// log leaves nothing old to read. Best effort: a connection in a transaction keeps the log.
void startLogAfresh(SQLite::Database& db) {
    db.setBusyTimeout(0);
    const int result = sqlite3_wal_checkpoint_v2(db.getHandle(), nullptr,
                                                 SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    db.setBusyTimeout(kBusyTimeoutMs);
    if (result != SQLITE_OK && result != SQLITE_BUSY && result != SQLITE_LOCKED) {
        throw SQLite::Exception(db.getHandle(), result);
    }
}

// Renames `file` to the first free name marked damaged, so that nothing of it is lost. False
// when there is no such file.
bool setAside(const std::string& file) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(file))) {
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        const auto aside =
            attempt == 1 ? file + ".damaged" : fmt::format("{}.damaged-{}", file, attempt);
        if (cxfs::renameNoReplace(cxfs::AbsolutePath(file), cxfs::AbsolutePath(aside))) {
            cxlog::log(cxlog::Level::warning, kJournalLog, "Kept '{}' aside as '{}'", file, aside);
            return true;
        }
    }
}

std::unique_ptr<SQLite::Database> openPrepared(const std::string& utf8Path) {
    std::unique_ptr<SQLite::Database> db;
    try {
        db = std::make_unique<SQLite::Database>(utf8Path.c_str(),
                                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                kBusyTimeoutMs, processShmVfs());
    } catch (const SQLite::Exception& error) {
        if (error.getErrorCode() == SQLITE_BUSY) {
            throw SQLite::Exception(
                fmt::format("The journal '{}' is in use by another process", utf8Path),
                SQLITE_BUSY);
        }
        throw;
    }

    // SQLite quietly opens a write-protected file read-only; every write would then fail much
    // later, in the middle of a sync. Refuse it here with a message that names the file.
    if (sqlite3_db_readonly(db->getHandle(), "main") == 1) {
        throw SQLite::Exception(fmt::format("The journal '{}' is read-only", utf8Path),
                                SQLITE_READONLY);
    }

    // The journal names every file of the locker. Before write-ahead logging starts: its files
    // take the journal's own mode.
    std::error_code ignored;  // a journal that cannot change its mode still works
    std::filesystem::permissions(
        utf8Path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        ignored);

    // Write-ahead logging: a committed transaction survives a kill of the process at any point
    // and a half-written one is ignored on the next open, as with the rollback journal; in
    // addition the other connection of the locker keeps reading while the delayed journal holds
    // its transaction open. FULL makes every commit durable across a power loss as well, at one
    // sync per commit (the rollback journal needs several).
    {
        SQLite::Statement mode(*db, "PRAGMA journal_mode=WAL");
        if (!mode.executeStep() || mode.getColumn(0).getString() != "wal") {
            throw SQLite::Exception(
                fmt::format("The journal '{}' cannot use write-ahead logging", utf8Path),
                SQLITE_CANTOPEN);
        }
    }
    db->exec("PRAGMA synchronous=FULL");
    startLogAfresh(*db);

    SQLite::Transaction transaction(*db);
    for (const char* statement : kSchemaStatements) {
        db->exec(statement);
    }
    transaction.commit();
    return db;
}

}  // namespace

// The journal records only what the cloud and the locker folder already hold: one that lost its
// last commits is what a kill before a commit leaves, and a fresh one is a first sync over files
// present on both sides. Setting the damaged part aside, kept, lets every later sync run again.
std::unique_ptr<SQLite::Database> openJournalDatabase(const std::string& utf8Path) {
    const std::string log = utf8Path + "-wal";
    const std::string index = utf8Path + "-shm";
    for (const std::string* damaged : {&log, &utf8Path}) {
        try {
            return openPrepared(utf8Path);
        } catch (const SQLite::Exception& error) {
            // Another connection of this process still reads and writes the files.
            if (!isDamage(error) || openInThisProcess(utf8Path)) {
                throw;
            }
            cxlog::log(cxlog::Level::warning, kJournalLog,
                       "The journal '{}' does not open: {} ({})", utf8Path, error.what(),
                       error.getExtendedErrorCode());
            try {
                setAside(*damaged);
                std::filesystem::remove(index);
            } catch (const std::exception& failed) {
                cxlog::log(cxlog::Level::warning, kJournalLog,
                           "The journal '{}' stays as it is: {}", utf8Path, failed.what());
                throw error;
            }
        }
    }
    return openPrepared(utf8Path);
}

StatementUse::StatementUse(SQLite::Statement& statement) : m_statement(statement) {
    m_statement.tryReset();
    m_statement.clearBindings();
}

StatementUse::~StatementUse() {
    m_statement.tryReset();
    // Texts bound without a copy die with the caller's scope.
    try {
        m_statement.clearBindings();
    } catch (...) {
        // Clearing parameters cannot fail in SQLite; a destructor must not throw regardless.
    }
}

StatementUse Connection::statement(const char* sql) {
    auto& cached = m_statements[sql];
    if (!cached) {
        cached = std::make_unique<SQLite::Statement>(*m_db, sql);
    }
    return StatementUse(*cached);
}

}  // namespace cxsync::journal::internal
