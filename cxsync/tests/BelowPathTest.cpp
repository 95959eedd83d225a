/*
 * Runs the journal's own SQL statements against an in-memory SQLite database built from the first
 * schema statement. One suite checks which paths count as below a parent, the other the order in
 * which the whole journal is listed.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "sync/journal/internal/Connection.h"
#include "sync/journal/internal/Statements.h"

namespace {

namespace sql = cxsync::journal::internal::sql;

struct BelowCase {
    std::string parent;
    std::string path;
    bool below;
};

// GoogleTest finds this by argument-dependent lookup and prints a case as "a/b" below "a" instead
// of raw bytes.
void PrintTo(const BelowCase& c, std::ostream* os) {
    *os << '"' << c.path << (c.below ? "\" below \"" : "\" not below \"") << c.parent << '"';
}

class MetadataTable {
public:
    // A ":memory:" database belongs to its connection, so each table starts empty.
    MetadataTable() : m_db(":memory:", SQLite::OPEN_READWRITE) {
        m_db.exec(cxsync::journal::internal::kSchemaStatements[0]);
    }
    void add(const std::string& path) {
        SQLite::Statement insert(m_db, "INSERT INTO metadata (phash, path, type) VALUES (?, ?, 2)");
        // A running number stands in for the key, which keeps the rows distinct without computing
        // one from the path.
        insert.bind(1, static_cast<std::int64_t>(++m_key));
        insert.bind(2, path);
        insert.exec();
    }
    // Pass null for a statement without a parameter. Only column 0 is read, so the statement has
    // to give the path first.
    std::vector<std::string> select(const char* statement, const std::string* parent) {
        SQLite::Statement query(m_db, statement);
        if (parent) {
            query.bind(1, *parent);
        }
        std::vector<std::string> paths;
        while (query.executeStep()) {
            paths.push_back(query.getColumn(0).getString());
        }
        return paths;
    }

private:
    SQLite::Database m_db;
    std::int64_t m_key = 0;
};

class BelowPathTest : public ::testing::TestWithParam<BelowCase> {};

// The table holds a single row, so a count of 1 or 0 answers whether that path is selected.
TEST_P(BelowPathTest, SelectsExactlyTheDescendants) {
    MetadataTable table;
    table.add(GetParam().path);
    auto rows = table.select(sql::kFileRecordsBelowPath, &GetParam().parent);
    EXPECT_EQ(rows.size(), GetParam().below ? 1u : 0u);
}

// Several paths sit close to the "a/" range in byte order: space and "." sort just before "/", and
// "0" directly after it, so a range bound that is off by one would let "a0" in.
INSTANTIATE_TEST_SUITE_P(
    Cases, BelowPathTest,
    ::testing::Values(BelowCase{"a", "a/b", true}, BelowCase{"a", "a/b/c", true},
                      BelowCase{"a", "a/.hidden", true}, BelowCase{"a", "a/ b", true},
                      BelowCase{"a", "a", false}, BelowCase{"a", "a b", false},
                      BelowCase{"a", "a.txt", false}, BelowCase{"a", "ab", false},
                      BelowCase{"a", "a0", false}, BelowCase{"a", "A/b", false},
                      BelowCase{"a", "b/a", false}, BelowCase{"a", "", false},
                      BelowCase{"a/b", "a/b/c", true}, BelowCase{"a/b", "a/bc", false},
                      BelowCase{"a/b", "a/b", false}, BelowCase{"a/b", "a", false},
                      // Texts that would be patterns or quotes if they were spliced into SQL.
                      BelowCase{"a%", "a%/x", true}, BelowCase{"a%", "ab/x", false},
                      BelowCase{"a_", "ab/x", false}, BelowCase{"it's", "it's/x", true},
                      BelowCase{"\xc3\xa9", "\xc3\xa9/x", true},
                      BelowCase{"\xc3\xa9", "\xc3\xa9t\xc3\xa9", false}));

// The expected order is the byte order of the paths with "/" appended: "a.txt/" sorts before "a/",
// and "a/x.txt/" before "a/x/". Plain byte order would put "a b" and "a.txt" between "a" and
// "a/x".
TEST(FileRecordOrderTest, WholeJournalPutsEveryDirectoryRightBeforeItsSubtree) {
    MetadataTable table;
    for (const char* path : {"ab", "a/x", "a b", "a", "a.txt", "a/x/y", "a/x.txt"}) {
        table.add(path);
    }
    EXPECT_EQ(table.select(sql::kAllFileRecords, nullptr),
              (std::vector<std::string>{"a b", "a.txt", "a", "a/x.txt", "a/x", "a/x/y", "ab"}));
}

}  // namespace
