/*
 * Checks what openJournalDatabase does with a new file, an incomplete journal, a missing folder
 * and a file of another format. Each test works in its own temporary folder and looks at the
 * result with plain SQL or by reading the bytes back, so that the journal classes play no part.
 */
#include "sync/journal/internal/Connection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <sqlite3.h>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "support/TempDir.h"

namespace {

using cxsync::journal::internal::openJournalDatabase;
using cxtest::TempDir;

// Compared as an exact set: a table added to the schema has to be added here too, or the
// comparisons fail.
const std::set<std::string> kTables = {"metadata",          "blacklist", "conflicts",
                                       "treemetadatanodes", "version",   "uploadedcache",
                                       "itemversions"};

std::set<std::string> tables(SQLite::Database& db) {
    std::set<std::string> names;
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type='table'");
    while (query.executeStep()) {
        names.insert(query.getColumn(0).getString());
    }
    return names;
}

// SQL can't bind a table name as a parameter, so it is concatenated; callers pass names from
// kTables or literals.
int rowCount(SQLite::Database& db, const std::string& table) {
    return db.execAndGet("SELECT count(*) FROM " + table).getInt();
}

TEST(JournalConnectionTest, FreshFileGetsEveryTableEmptyAndWriteAheadLogging) {
    TempDir dir;
    auto db = openJournalDatabase((dir / "j.db").string());
    EXPECT_EQ(tables(*db), kTables);
    for (const auto& table : kTables) {
        EXPECT_EQ(rowCount(*db, table), 0) << table;
    }
    EXPECT_EQ(db->execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST(JournalConnectionTest, ExistingFileKeepsItsRowsAndGetsTheMissingTables) {
    TempDir dir;
    const auto file = (dir / "j.db").string();
    {
        // A journal of an older release: rollback journal, only some of the tables.
        SQLite::Database old(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The inserts below need statement 0 to create metadata and statement 4 to create version,
        // so reordering kSchemaStatements breaks this setup.
        old.exec(cxsync::journal::internal::kSchemaStatements[0]);
        old.exec(cxsync::journal::internal::kSchemaStatements[4]);
        old.exec("INSERT INTO metadata (phash, path, type) VALUES (1, 'a', 2)");
        old.exec("INSERT INTO version VALUES (2, 6, 5)");
    }
    {
        auto db = openJournalDatabase(file);
        EXPECT_EQ(tables(*db), kTables);
        EXPECT_EQ(rowCount(*db, "metadata"), 1);
        EXPECT_EQ(rowCount(*db, "version"), 1);
    }
    // Opening again changes nothing.
    auto db = openJournalDatabase(file);
    EXPECT_EQ(tables(*db), kTables);
    EXPECT_EQ(rowCount(*db, "metadata"), 1);
}

TEST(JournalConnectionTest, MissingFolderThrows) {
    TempDir dir;
    // SQLite can create a missing file but not the folder it belongs in.
    EXPECT_THROW(openJournalDatabase((dir / "missing" / "j.db").string()), SQLite::Exception);
}

TEST(JournalConnectionTest, FileThatIsNotADatabaseThrowsAndIsLeftAlone) {
    TempDir dir;
    const auto file = dir / "j.db";
    // Two pages' worth of 4096 bytes without SQLite's header text, so the content is rejected as a
    // foreign format and not taken for an empty database.
    const std::string garbage(8192, 'x');
    std::ofstream(file) << garbage;
    try {
        openJournalDatabase(file.string());
        FAIL() << "opened a file that is not a database";
    } catch (const SQLite::Exception& error) {
        EXPECT_EQ(error.getErrorCode(), SQLITE_NOTADB);
    }
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, garbage);
}

}  // namespace
