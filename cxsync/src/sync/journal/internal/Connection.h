#pragma once

#include <array>
#include <memory>
#include <string>

#include <SQLiteCpp/Database.h>

namespace cxsync::journal::internal {

// Two connections share every journal file (the plain and the delayed journal of a locker).
// A writer waits this long for the other's transaction instead of failing at once.
inline constexpr int kBusyTimeoutMs = 5000;

// The tables of a journal, in creation order. Existing tables are left as they are.
extern const std::array<const char*, 6> kSchemaStatements;

// Opens (creating when missing) the journal database at `utf8Path`, makes sure it is writable,
// switches it to write-ahead logging and creates the missing tables in one transaction.
// Throws SQLite::Exception: the folder is missing, the file is not a database, the file or its
// folder is read-only, a table cannot be created or the creation does not commit.
std::unique_ptr<SQLite::Database> openJournalDatabase(const std::string& utf8Path);

}  // namespace cxsync::journal::internal
