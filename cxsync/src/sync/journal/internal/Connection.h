#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace cxsync::journal::internal {

// Two connections share every journal file (the plain and the delayed journal of a locker).
// A writer waits this long for the other's transaction instead of failing at once.
inline constexpr int kBusyTimeoutMs = 5000;

// The tables of a journal, in creation order. Existing tables are left as they are.
extern const std::array<const char*, 8> kSchemaStatements;

// Opens (creating when missing) the journal database at `utf8Path` through processShmVfs(),
// makes sure it is writable, switches it to write-ahead logging and creates the missing tables in
// one transaction, then empties the write-ahead log where no other connection is in a
// transaction. A journal that fails to open with a damage error (SQLite's I/O error or corrupt)
// while no other connection of this process has it open loses its write-ahead log,
// renamed to "<file>-wal.damaged", and is then as of its last checkpoint; when it still fails the
// database goes the same way ("<file>.damaged") and a fresh journal takes its place. Each step is
// logged ("journal", warning). Throws SQLite::Exception: the folder is missing, the file is not a
// database, the file or its folder is read-only, another process has it open (SQLITE_BUSY), a table cannot be created or
// the creation does not commit, a damaged file cannot be renamed (the damage error).
std::unique_ptr<SQLite::Database> openJournalDatabase(const std::string& utf8Path);

// A statement of the connection, ready for binding: reset, with every parameter NULL. Leaving the
// scope resets it and clears its parameters again, so that no half-read result keeps a read
// snapshot open and no parameter points at a text that is gone.
class StatementUse {
public:
    explicit StatementUse(SQLite::Statement& statement);
    ~StatementUse();
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    SQLite::Statement* operator->() const noexcept { return &m_statement; }
    SQLite::Statement& operator*() const noexcept { return m_statement; }

private:
    SQLite::Statement& m_statement;
};

// One open journal database with its prepared statements. Statements are keyed by their text
// constant and kept for the connection's life. Not thread safe: the journal's mutex guards it.
class Connection {
public:
    explicit Connection(const std::string& utf8Path) : m_db(openJournalDatabase(utf8Path)) {}

    SQLite::Database& db() noexcept { return *m_db; }
    StatementUse statement(const char* sql);

private:
    std::unique_ptr<SQLite::Database> m_db;
    // Declared after the database: statements are finalised before it closes.
    std::unordered_map<const char*, std::unique_ptr<SQLite::Statement>> m_statements;
};

}  // namespace cxsync::journal::internal
