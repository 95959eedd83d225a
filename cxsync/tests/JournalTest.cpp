/*
 * Tests the Journal class against a real SQLite file, one kind of stored data after another: file
 * records, error-deny and conflict records, tree nodes, uploaded records, item versions and the
 * schema version. Most tests write through the public methods and compare what comes back. Where a
 * state cannot be reached that way, raw() plants or changes rows on a second connection, and
 * rawCount() counts rows in the table itself, including those a read would skip. Resetting
 * m_journal closes the file, and the next journal() call opens it again.
 */
#include "sync/journal/Journal.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <ostream>
#include <set>

#include <SQLiteCpp/Exception.h>

#include "ChildProcess.h"
#include "JournalFixture.h"
#include "sync/journal/JournalHelpers.h"

namespace cxsync::test {
namespace {

using journal::FileRecord;
using journal::helpers::legacy_hash;

// A set drops the order and any duplicates, so tests that care about order or count check those
// separately.
std::set<std::string> paths(const std::vector<FileRecord>& records) {
    std::set<std::string> texts;
    for (const auto& record : records) {
        texts.insert(record.path.unixString());
    }
    return texts;
}

// Compares field by field, so a failure names the field that differs.
void expectSameRecord(const FileRecord& a, const FileRecord& b) {
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.node_id, b.node_id);
    EXPECT_EQ(a.file_size, b.file_size);
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_EQ(a.mod_time, b.mod_time);
    EXPECT_EQ(a.file_type, b.file_type);
    EXPECT_EQ(a.checksum, b.checksum);
    EXPECT_EQ(a.url, b.url);
}

using JournalTest = JournalFixture;

TEST_F(JournalTest, NamesItsFileAfterTheLocker) {
    EXPECT_EQ(journal::Journal::generateDbName(lockerId()).unixString(),
              "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.db");
    EXPECT_EQ(journal().path(), file());
    // The fixture chose this file name, so dbName() has to follow the path it was opened with and
    // not the name generated from the locker.
    EXPECT_EQ(journal().dbName().unixString(), "journal.db");
    EXPECT_EQ(journal().lockerId(), lockerId());
}

TEST_F(JournalTest, FileRecordsReadBackByPathLocalIdAndNodeId) {
    auto file = fileRecord("docs/report.pdf", 1);
    // Edge values: SQLite integers are signed 64-bit, so ~0ULL and ~0ULL - 1 lie above their
    // largest value and still have to read back unchanged, and the time lies before 1970. The URL
    // holds a plain object path instead of a cloud ID.
    auto legacy = FileRecord::createFile(cxfs::RelativePath("old.bin"), nodeId(2), FileSize(~0ULL),
                                         LocalFileId(~0ULL - 1), -5, sha1(2),
                                         RemoteUrl(std::string("legacy/object/path")));
    auto folder = directoryRecord("docs", 3);
    for (const auto& record : {file, legacy, folder}) {
        journal().set_file_record(record);
    }

    expectSameRecord(*journal().get_file_record(cxfs::RelativePath("docs/report.pdf")), file);
    // The lookup key itself is beyond the signed range, so the query must convert it the same way
    // as the write did.
    expectSameRecord(*journal().get_file_record(LocalFileId(~0ULL - 1)), legacy);
    expectSameRecord(*journal().get_file_record(nodeId(3)), folder);
    EXPECT_FALSE(journal().get_file_record(cxfs::RelativePath("docs/other")));
    EXPECT_FALSE(journal().get_file_record(LocalFileId(7)));
    EXPECT_FALSE(journal().get_file_record(nodeId(9)));
}

TEST_F(JournalTest, SetReplacesTheRecordOfTheSamePath) {
    journal().set_file_record(fileRecord("a", 1));
    journal().set_file_record(fileRecord("a", 2));
    expectSameRecord(*journal().get_file_record(cxfs::RelativePath("a")), fileRecord("a", 2));
    // One row proves a replacement; a second row for the same path could stay hidden behind the
    // lookup.
    EXPECT_EQ(rawCount("metadata"), 1);
}

TEST_F(JournalTest, MetadataUpdateKeepsTheStoredChecksum) {
    journal().set_file_record(fileRecord("a", 1));
    // Differs from the stored record in checksum as well, so it shows which of the two checksums
    // survives.
    auto changed = fileRecord("a", 2);
    journal().set_file_record_metadata(changed);
    auto stored = *journal().get_file_record(cxfs::RelativePath("a"));
    EXPECT_EQ(stored.checksum, sha1(1));
    // The checksum was the one expected difference. With it levelled out, all other fields must
    // come from the new record.
    stored.checksum = changed.checksum;
    expectSameRecord(stored, changed);

    // Without a stored record the argument goes in whole.
    journal().set_file_record_metadata(fileRecord("b", 3));
    EXPECT_EQ(journal().get_file_record(cxfs::RelativePath("b"))->checksum, sha1(3));
}

TEST_F(JournalTest, ChecksumAndLocalIdUpdatesTouchOnlyTheirPath) {
    journal().set_file_record(fileRecord("a", 1));
    journal().update_file_record_checksum(cxfs::RelativePath("a"), sha1(8));
    journal().update_file_record_local_id(cxfs::RelativePath("a"), LocalFileId(77));
    auto stored = *journal().get_file_record(cxfs::RelativePath("a"));
    EXPECT_EQ(stored.checksum, sha1(8));
    EXPECT_EQ(stored.inode, LocalFileId(77));

    // Updating an unknown path must do nothing: no exception and, as the row count shows, no
    // half-filled row.
    journal().update_file_record_checksum(cxfs::RelativePath("missing"), sha1(9));
    journal().update_file_record_local_id(cxfs::RelativePath("missing"), LocalFileId(78));
    EXPECT_FALSE(journal().get_file_record(cxfs::RelativePath("missing")));
    EXPECT_EQ(rawCount("metadata"), 1);
}

// A row planted under the hash of "victim" but holding another path: what a collision of two
// names looks like from the side of the later one.
TEST_F(JournalTest, HashCollisionNeverReadsReplacesOrRemovesAnotherPathsRecord) {
    journal().set_file_record(fileRecord("other", 1));
    // Moves the row of "other" to the hash that "victim" would use, so a lookup by hash alone
    // would return the wrong file.
    raw(fmt::format("UPDATE metadata SET phash = {} WHERE path = 'other'", legacy_hash("victim")));
    const cxfs::RelativePath victim("victim");

    EXPECT_FALSE(journal().get_file_record(victim));
    // These three calls find the hash but not the path, so they must change nothing. The
    // comparison at the end would reveal a changed checksum, a changed local ID or a missing row.
    journal().update_file_record_checksum(victim, sha1(5));
    journal().update_file_record_local_id(victim, LocalFileId(5));
    journal().delete_file_record(victim, false);
    try {
        journal().set_file_record(fileRecord("victim", 2));
        FAIL() << "a colliding record replaced another path's record";
    } catch (const SQLite::Exception& error) {
        // The write is refused with a constraint error. Replacing by hash would silently drop the
        // record of another file.
        EXPECT_EQ(error.getErrorCode(), SQLITE_CONSTRAINT);
    }
    EXPECT_THROW(journal().set_file_record_metadata(fileRecord("victim", 2)), SQLite::Exception);

    // Lists the whole journal and doesn't ask by path, since a lookup of "other" would search
    // under its real hash and miss the moved row.
    auto others = journal().get_file_records_below_path(cxfs::RelativePath());
    ASSERT_EQ(others.size(), 1u);
    expectSameRecord(others[0], fileRecord("other", 1));
}

TEST_F(JournalTest, ChildRecordsAreTheDirectChildrenOnly) {
    int n = 0;
    // The names are picked around the separator. A space and a dot sort before '/', and letters
    // sort after it, so "a b", "a.txt" and "ab" would slip in if children were matched by the bare
    // prefix "a".
    for (const char* path : {"a", "a/b", "a/b/c", "a/d", "a b", "a.txt", "ab", "ab/x"}) {
        journal().set_file_record(fileRecord(path, ++n));
    }
    EXPECT_EQ(paths(journal().get_child_file_records(cxfs::RelativePath("a"))),
              (std::set<std::string>{"a/b", "a/d"}));
    EXPECT_EQ(paths(journal().get_child_file_records(cxfs::RelativePath("a/b"))),
              (std::set<std::string>{"a/b/c"}));
    // The empty path stands for the root, whose children are the paths without a separator.
    EXPECT_EQ(paths(journal().get_child_file_records(cxfs::RelativePath())),
              (std::set<std::string>{"a", "a b", "a.txt", "ab"}));
}

TEST_F(JournalTest, BelowPathReturnsTheSubtreeOnly) {
    int n = 0;
    for (const char* path : {"a", "a/b", "a/b/c", "a b", "a.txt", "ab", "b"}) {
        journal().set_file_record(fileRecord(path, ++n));
    }
    EXPECT_EQ(paths(journal().get_file_records_below_path(cxfs::RelativePath("a"))),
              (std::set<std::string>{"a/b", "a/b/c"}));
    // The starting path is not part of its own subtree, so a leaf gives an empty list.
    EXPECT_TRUE(journal().get_file_records_below_path(cxfs::RelativePath("a/b/c")).empty());

    std::vector<std::string> order;
    for (const auto& record : journal().get_file_records_below_path(cxfs::RelativePath())) {
        order.push_back(record.path.unixString());
    }
    // The order is that of the paths with a '/' added at the end: "a b/" comes before "a.txt/",
    // which comes before "a/", since space, dot and slash follow each other in ASCII. Every parent
    // so stands directly before its own subtree.
    EXPECT_EQ(order, (std::vector<std::string>{"a b", "a.txt", "a", "a/b", "a/b/c", "ab", "b"}));
}

// Starts each test with a folder "a", two records below it, and two neighbours that merely share
// its first letter. A deletion that goes by prefix alone would take "a.txt" and "ab" along.
class RecursiveDeleteTest : public JournalFixture {
protected:
    void SetUp() override {
        journal().set_file_record(directoryRecord("a", 1));
        journal().set_file_record(fileRecord("a/b", 2));
        journal().set_file_record(fileRecord("a/b/c", 3));
        journal().set_file_record(fileRecord("a.txt", 4));
        journal().set_file_record(fileRecord("ab", 5));
    }
    // Reads the whole journal from the root, so it shows unwanted deletions as well as missing
    // ones.
    std::set<std::string> left() {
        return paths(journal().get_file_records_below_path(cxfs::RelativePath()));
    }
};

TEST_F(RecursiveDeleteTest, WithoutTheFlagOnlyThePathGoes) {
    journal().delete_file_record(cxfs::RelativePath("a"), false);
    // The descendants stay even though the record above them is gone; the journal doesn't enforce
    // that a parent exists.
    EXPECT_EQ(left(), (std::set<std::string>{"a/b", "a/b/c", "a.txt", "ab"}));
}

TEST_F(RecursiveDeleteTest, WithTheFlagThePathAndEverythingBelowGo) {
    journal().delete_file_record(cxfs::RelativePath("a"), true);
    EXPECT_EQ(left(), (std::set<std::string>{"a.txt", "ab"}));
}

TEST_F(RecursiveDeleteTest, DescendantsGoEvenWhenThePathHasNoRecord) {
    // Takes away the record of "a" first, so the recursive call has to find the descendants by
    // their paths and cannot depend on a row for the folder.
    journal().delete_file_record(cxfs::RelativePath("a"), false);
    journal().delete_file_record(cxfs::RelativePath("a"), true);
    EXPECT_EQ(left(), (std::set<std::string>{"a.txt", "ab"}));
}

TEST_F(RecursiveDeleteTest, ByRecordRemovesTheMatchingRecord) {
    // This overload takes a whole record and compares it with the stored one; a record equal to
    // the one from SetUp removes the folder and its subtree.
    journal().delete_file_record(directoryRecord("a", 1), true);
    EXPECT_EQ(left(), (std::set<std::string>{"a.txt", "ab"}));
}

// One way in which a caller's record can be out of date. The change is a plain function pointer,
// which the lambdas below convert to because they capture nothing.
struct Mismatch {
    const char* what;
    void (*change)(FileRecord&);
};
// GoogleTest finds this function through the argument's namespace and prints the short name
// instead of raw bytes when a case fails.
void PrintTo(const Mismatch& m, std::ostream* os) { *os << m.what; }

class DeleteByStaleRecordTest : public RecursiveDeleteTest,
                                public ::testing::WithParamInterface<Mismatch> {};

// Deleting by record is guarded for the path itself but not for what lies below it. A stale record
// keeps "a" in both calls, while the recursive call still clears "a/b" and "a/b/c".
TEST_P(DeleteByStaleRecordTest, KeepsTheChangedRecordButStillClearsBelow) {
    auto stale = directoryRecord("a", 1);
    GetParam().change(stale);
    journal().delete_file_record(stale, false);
    EXPECT_EQ(left().count("a"), 1u);
    journal().delete_file_record(stale, true);
    EXPECT_EQ(left(), (std::set<std::string>{"a", "a.txt", "ab"}));
}

// Each case changes a single field, so each field on its own must be enough to protect the stored
// record. The size case uses 1 because the folder is stored with 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, DeleteByStaleRecordTest,
    ::testing::Values(
        Mismatch{"size", [](FileRecord& r) { r.file_size = FileSize(1); }},
        Mismatch{"modtime", [](FileRecord& r) { r.mod_time += 1; }},
        Mismatch{"localid", [](FileRecord& r) { r.inode = LocalFileId(r.inode.get() + 1); }},
        Mismatch{"type", [](FileRecord& r) { r.file_type = NodeType::file; }},
        Mismatch{"nodeid", [](FileRecord& r) { r.node_id = nodeId(99); }}));

// Rows as older releases or other writers may have left them.
struct StoredRow {
    const char* what;
    int type;
    const char* md5;       // nullptr: NULL
    const char* checksum;  // nullptr: NULL
    // What the row should decode to: no record at all, a directory, a file with a cloud ID, or a
    // file whose URL is an older object path.
    enum { none, directory, file, legacy } reads;
};
void PrintTo(const StoredRow& r, std::ostream* os) { *os << r.what; }

class StoredRowTest : public JournalFixture, public ::testing::WithParamInterface<StoredRow> {};

// Keeps NULL and the empty string apart, as both occur in the cases below. Quotes are not escaped,
// so it suits just these fixed texts.
std::string sqlText(const char* text) { return text ? fmt::format("'{}'", text) : "NULL"; }

TEST_P(StoredRowTest, DecodesAsStored) {
    const auto& row = GetParam();
    const std::string path = "p";
    // Small distinct numbers (5, 6 and 7) fill the local ID, time and size columns, so a mix-up of
    // columns shows in the checks. The hash must belong to path 'p', or the lookup by path would
    // miss the row.
    raw(fmt::format("INSERT INTO metadata (phash, pathlen, path, inode, modtime, type, md5, fileid, "
                    "filesize, contentChecksum) VALUES ({}, 1, 'p', 5, 6, {}, {}, "
                    "'00000000-0000-4000-8000-000000000001', 7, {})",
                    legacy_hash(path), row.type, sqlText(row.md5), sqlText(row.checksum)));
    auto record = journal().get_file_record(cxfs::RelativePath(path));
    // The single lookup and the listing have to agree on whether a row is usable, so both are
    // asked.
    auto all = journal().get_file_records_below_path(cxfs::RelativePath());
    if (row.reads == StoredRow::none) {
        EXPECT_FALSE(record);
        EXPECT_TRUE(all.empty());
        return;
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(record->node_id, nodeId(1));
    EXPECT_EQ(record->inode, LocalFileId(5));
    EXPECT_EQ(record->mod_time, 6);
    if (row.reads == StoredRow::directory) {
        EXPECT_EQ(record->file_type, NodeType::directory);
        // The row stores 7, yet a directory reads as size 0. The same goes for the checksum and
        // URL below, which are dropped even when the row has them.
        EXPECT_EQ(record->file_size, FileSize(0));
        EXPECT_FALSE(record->checksum);
        EXPECT_FALSE(record->url);
        return;
    }
    EXPECT_EQ(record->file_type, NodeType::file);
    EXPECT_EQ(record->file_size, FileSize(7));
    // kSum holds the digits that sha1(42) is built from.
    EXPECT_EQ(record->checksum, sha1(42));
    if (row.reads == StoredRow::legacy) {
        // Text that is no UUID is kept as it stands and becomes the URL.
        EXPECT_EQ(record->url, RemoteUrl(std::string(row.md5)));
    } else {
        EXPECT_EQ(record->url, RemoteUrl(cloudId(3)));
    }
}

// The same text that cloudId(3) formats, which is why the test can compare against that helper.
constexpr const char* kCloud = "c0000000-0000-4000-8000-000000000003";
constexpr const char* kSum = "0000000000000000000000000000000000000042";

// By these cases types 0 and 4 read as files, 2 and 18 as directories, and 1 and 3 as nothing. A
// file row needs both md5 and checksum, and an empty text counts as missing just like NULL, while
// a directory row may lack both. A UUID in capitals is still a cloud ID and must not be taken for
// an older object path.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredRowTest,
    ::testing::Values(StoredRow{"type1", 1, kCloud, kSum, StoredRow::none},
                      StoredRow{"type3", 3, kCloud, kSum, StoredRow::none},
                      StoredRow{"type18", 18, kCloud, kSum, StoredRow::directory},
                      StoredRow{"type2", 2, nullptr, nullptr, StoredRow::directory},
                      StoredRow{"type4", 4, kCloud, kSum, StoredRow::file},
                      StoredRow{"nullmd5", 0, nullptr, kSum, StoredRow::none},
                      StoredRow{"emptymd5", 0, "", kSum, StoredRow::none},
                      StoredRow{"nullchecksum", 0, kCloud, nullptr, StoredRow::none},
                      StoredRow{"emptychecksum", 0, kCloud, "", StoredRow::none},
                      StoredRow{"legacyurl", 0, "bucket/object", kSum, StoredRow::legacy},
                      StoredRow{"uppercaseuuid", 0, "C0000000-0000-4000-8000-000000000003", kSum,
                                StoredRow::file}));

TEST_F(JournalTest, ChecksumsReadInEitherCaseAndAWrongLengthFailsTheRead) {
    // The values are given without column names, so their number and order must match the table:
    // phash, pathlen, path, inode, modtime, type, md5, fileid, filesize, contentChecksum.
    raw(fmt::format("INSERT INTO metadata VALUES ({}, 1, 'p', 5, 6, 0, '{}', "
                    "'00000000-0000-4000-8000-000000000001', 7, '{}')",
                    legacy_hash("p"), kCloud, "ABCDEF0000000000000000000000000000000042"));
    EXPECT_EQ(journal().get_file_record(cxfs::RelativePath("p"))->checksum,
              journal::internal::sha1FromHex("abcdef0000000000000000000000000000000042"));

    // One digit short. A missing or empty checksum makes the row read as no record, but a
    // malformed one must make the read throw, for the single lookup as well as for the listing.
    raw(fmt::format("UPDATE metadata SET contentChecksum = '{}'", std::string(39, '0')));
    EXPECT_ANY_THROW(journal().get_file_record(cxfs::RelativePath("p")));
    EXPECT_ANY_THROW(journal().get_file_records_below_path(cxfs::RelativePath()));
}

// One record has every field set and the other just its path, to show that unset optional fields
// come back empty and not as empty texts.
TEST_F(JournalTest, ErrorDenyRecordsRoundTripAndStaleOnesGo) {
    journal::error_deny_record full;
    full.path = cxfs::RelativePath("x/y");
    full.lastTryEtag = "etag";
    full.lastTryModtime = 11;
    full.retrycount = 3;
    full.errorstring = "upload failed";
    full.lastTryTime = 12;
    full.ignoreDuration = 600;
    full.renameTarget = cxfs::RelativePath("x/z");
    full.errorCategory = 7;
    journal().set_error_deny_record(full);
    journal::error_deny_record bare;
    bare.path = cxfs::RelativePath("q");
    journal().set_error_deny_record(bare);

    auto stored = *journal().get_error_deny_record(cxfs::RelativePath("x/y"));
    EXPECT_EQ(stored.lastTryEtag, "etag");
    EXPECT_EQ(stored.lastTryModtime, 11);
    EXPECT_EQ(stored.retrycount, 3);
    EXPECT_EQ(stored.errorstring, "upload failed");
    EXPECT_EQ(stored.lastTryTime, 12);
    EXPECT_EQ(stored.ignoreDuration, 600);
    EXPECT_EQ(stored.renameTarget, cxfs::RelativePath("x/z"));
    EXPECT_EQ(stored.errorCategory, 7);
    auto stillBare = *journal().get_error_deny_record(cxfs::RelativePath("q"));
    EXPECT_FALSE(stillBare.lastTryEtag);
    EXPECT_FALSE(stillBare.renameTarget);

    // The argument lists the paths to keep, not those to delete. Naming both records therefore
    // removes nothing.
    journal().delete_stale_error_deny_records({cxfs::RelativePath("x/y"), cxfs::RelativePath("q")});
    EXPECT_EQ(rawCount("blacklist"), 2);
    journal().delete_stale_error_deny_records({cxfs::RelativePath("q")});
    EXPECT_FALSE(journal().get_error_deny_record(cxfs::RelativePath("x/y")));
    // An empty list keeps nothing, so this clears the table. A caller must not pass it to mean "no
    // change".
    journal().delete_stale_error_deny_records({});
    EXPECT_EQ(rawCount("blacklist"), 0);

    journal().set_error_deny_record(bare);
    journal().delete_error_deny_record(cxfs::RelativePath("q"));
    EXPECT_FALSE(journal().get_error_deny_record(cxfs::RelativePath("q")));
}

TEST_F(JournalTest, ConflictRecords) {
    journal().set_conflict_record({cxfs::RelativePath("a")});
    journal().set_conflict_record({cxfs::RelativePath("b/c")});
    // The second store of "a" must neither fail nor add another entry, as the list below expects
    // the path once.
    journal().set_conflict_record({cxfs::RelativePath("a")});
    EXPECT_EQ(journal().get_conflict_record(cxfs::RelativePath("b/c"))->path,
              cxfs::RelativePath("b/c"));
    auto stored = journal().get_conflict_record_paths();
    // The journal promises no order for these paths here, so the test sorts them.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<cxfs::RelativePath>{cxfs::RelativePath("a"),
                                                        cxfs::RelativePath("b/c")}));
    journal().delete_conflict_record(cxfs::RelativePath("a"));
    EXPECT_FALSE(journal().get_conflict_record(cxfs::RelativePath("a")));
}

// The size, time, checksum and key all follow from n, so nodes with different numbers cannot be
// confused when they are counted.
TreeMetadataNode fileNode(const std::string& path, int n, RemoteUrl url) {
    return TreeMetadataNode::createFile(cxfs::RelativePath(path), nodeId(n), FileSize(10 * n),
                                        1600000000 + n, sha1(n), std::move(url),
                                        fileKey(static_cast<std::uint8_t>(n)), false);
}

TEST_F(JournalTest, TreeNodesRoundTripWithoutTheDeletedFlag) {
    auto file = fileNode("f", 1, RemoteUrl(cloudId(1)));
    auto legacy = fileNode("g", 2, RemoteUrl(std::string("old/object")));
    auto deleted = fileNode("h", 3, RemoteUrl(cloudId(3)));
    // Stored with the flag set, but the node is expected back without it. That is why the local
    // copy is changed to false before the comparison.
    deleted.isDeleted = true;
    auto folder = TreeMetadataNode::createDirectory(cxfs::RelativePath("d"), nodeId(4), 5, false);
    // The folder is in the list twice on purpose, giving five stores in all.
    for (const auto& node : {file, legacy, deleted, folder, folder}) {
        journal().set_treemetadatanode(node);
    }
    deleted.isDeleted = false;
    auto stored = journal().get_treemetadatanodes();
    ASSERT_EQ(stored.size(), 5u);  // directories have no url, so each store adds a row
    EXPECT_EQ(std::count(stored.begin(), stored.end(), file), 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), legacy), 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), deleted), 1);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), folder), 2);

    // Removal goes by URL and works for both forms, cloud ID and object path. From five rows the
    // node "h" and the two folder rows remain.
    journal().delete_treemetadatanode(RemoteUrl(cloudId(1)));
    journal().delete_treemetadatanode(RemoteUrl(std::string("old/object")));
    EXPECT_EQ(journal().get_treemetadatanodes().size(), 3u);
}

TEST_F(JournalTest, TreeNodeChecksumWithOrWithoutPrefixAndShortKeys) {
    journal().set_treemetadatanode(fileNode("f", 1, RemoteUrl(cloudId(1))));
    // Overwrites the stored text with the bare 40 digits, which must decode to the same checksum
    // as the form that the journal writes itself.
    raw(fmt::format("UPDATE treemetadatanodes SET checksum = '{:040d}'", 1));
    auto stored = journal().get_treemetadatanodes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].checksum, sha1(1));

    // substr on a blob counts bytes, so the key is left with 31 of them. The node is then skipped
    // without an error.
    raw("UPDATE treemetadatanodes SET key = substr(key, 1, 31)");
    EXPECT_TRUE(journal().get_treemetadatanodes().empty());
    // Gives the key its full 32 bytes back, so that the unknown type is the one remaining reason
    // to skip the row.
    raw("UPDATE treemetadatanodes SET key = zeroblob(32), type = 'folder'");
    EXPECT_TRUE(journal().get_treemetadatanodes().empty());
}

// With n = 1 this gives a size of 1001; the creation time is passed in separately because the
// filter test depends on it.
journal::UploadedRecord uploaded(int n, std::int64_t createdAt) {
    return {sha1(n), cloudId(n), fileKey(static_cast<std::uint8_t>(n)), 1000 + n, createdAt};
}

TEST_F(JournalTest, UploadedRecordsFilterByCreationTimeStrictly) {
    journal().setUploadedRecord(uploaded(1, 100));
    journal().setUploadedRecord(uploaded(2, 200));
    auto one = *journal().getUploadedRecord(sha1(1));
    EXPECT_EQ(one.cloudId, cloudId(1));
    EXPECT_EQ(one.fileKey, fileKey(1));
    EXPECT_EQ(one.filesize, 1001);
    EXPECT_EQ(one.createdAt, 100);
    EXPECT_FALSE(journal().getUploadedRecord(sha1(3)));

    EXPECT_EQ(journal().getAllUploadedRecords(std::nullopt).size(), 2u);
    // The limit is exclusive: the record created at exactly 100 is left out and the one from 200
    // stays.
    auto recent = journal().getAllUploadedRecords(100);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].checksum, sha1(2));

    // The creation time differs from the stored 100 and the record is removed all the same, so
    // that field plays no part in the match.
    journal().deleteUploadedRecord(uploaded(1, 0));
    EXPECT_FALSE(journal().getUploadedRecord(sha1(1)));
    journal().clearUploadedRecordsCache();
    EXPECT_TRUE(journal().getAllUploadedRecords(std::nullopt).empty());
}

TEST_F(JournalTest, UnreadableUploadedRowsAreSkipped) {
    journal().setUploadedRecord(uploaded(1, 100));
    journal().setUploadedRecord(uploaded(2, 100));
    // An iv of 15 bytes is too short to read. The WHERE clause uses the digits behind sha1(1), so
    // the second record stays intact.
    raw(fmt::format("UPDATE uploadedcache SET iv = zeroblob(15) WHERE checksum = '{:040d}'", 1));
    EXPECT_FALSE(journal().getUploadedRecord(sha1(1)));
    EXPECT_EQ(journal().getAllUploadedRecords(std::nullopt).size(), 1u);
    // A missing creation time is tolerated and reads as 0, unlike the damaged iv, which costs the
    // whole record.
    raw("UPDATE uploadedcache SET createdAt = NULL");
    EXPECT_EQ(journal().getUploadedRecord(sha1(2))->createdAt, 0);
}

TEST_F(JournalTest, ItemVersionsRoundTripAndUnreadableRowsAreSkipped) {
    // Has no superseded bytes, while the second record has 128 of them, so both the empty and the
    // filled form make the round trip.
    const journal::ItemVersionRecord first{
        cxuuid::Uuid{1}, "2026-12-30 06:00:00.000000", std::vector<std::uint8_t>(64, 1), {}};
    journal::ItemVersionRecord second{cxuuid::Uuid{2}, "v2", std::vector<std::uint8_t>(64, 2),
                                      std::vector<std::uint8_t>(128, 3)};
    journal().setItemVersion(first);
    journal().setItemVersion(second);
    // Same item ID with a new version text: the store must replace the row, as the count of two
    // below confirms.
    second.version = "v3";
    journal().setItemVersion(second);
    auto stored = journal().getItemVersions();
    // Sorted by ID because the test doesn't rely on the order in which the rows are returned.
    std::sort(stored.begin(), stored.end(),
              [](const auto& a, const auto& b) { return a.itemId < b.itemId; });
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].version, first.version);
    EXPECT_EQ(stored[0].signature, first.signature);
    EXPECT_TRUE(stored[0].superseded.empty());
    EXPECT_EQ(stored[1].version, "v3");
    EXPECT_EQ(stored[1].superseded, second.superseded);

    // Two broken rows, one with an ID that doesn't parse and one with a NULL version. Both are
    // stored, so the unchanged count of two shows that the read skips them.
    raw("INSERT INTO itemversions VALUES ('not an id', 'v', zeroblob(64), NULL)");
    raw("INSERT INTO itemversions VALUES ('" + cxuuid::toString(cxuuid::Uuid{3}) +
        "', NULL, zeroblob(64), NULL)");
    EXPECT_EQ(journal().getItemVersions().size(), 2u);
}

// A journal written before the table existed gains it on its next open and keeps the rest.
TEST_F(JournalTest, AJournalWithoutItemVersionsOpensAndGainsTheTable) {
    journal().set_file_record(fileRecord("a", 1));
    raw("DROP TABLE itemversions");
    // Closes the journal so that the next journal() call goes through opening again, which is
    // where the dropped table gets created.
    m_journal.reset();
    EXPECT_TRUE(journal().get_file_record(cxfs::RelativePath("a")));
    EXPECT_TRUE(journal().getItemVersions().empty());
    journal().setItemVersion({cxuuid::Uuid{1}, "v1", std::vector<std::uint8_t>(64, 1), {}});
    // Counts in the table itself, so the new record has really been stored in the recreated table.
    EXPECT_EQ(rawCount("itemversions"), 1);
}

TEST_F(JournalTest, Versions) {
    // A new journal has no version row; the caller has to add one.
    EXPECT_FALSE(journal().getVersion());
    journal().addVersion({1, 0, 0});
    journal().addVersion({2, 0, 0});
    EXPECT_EQ(rawCount("version"), 2);
    // With two rows the first one added is reported, not the highest.
    EXPECT_EQ(journal().getVersion(), (cxutil::Version{1, 0, 0}));
    // The new version comes first and the one to replace second. No row holds 5.0.0, so the call
    // changes nothing and 9.9.9 appears nowhere.
    journal().updateVersion({9, 9, 9}, {5, 0, 0});
    EXPECT_EQ(journal().getVersion(), (cxutil::Version{1, 0, 0}));
    // This time the old version matches, so the row 1.0.0 becomes 3.0.0, the value of kVersion.
    journal().updateVersion(journal::Journal::kVersion, {1, 0, 0});
    EXPECT_EQ(journal().getVersion(), (cxutil::Version{3, 0, 0}));
}

TEST_F(JournalTest, ReadOnlyJournalFileGivesAClearError) {
    journal().set_file_record(fileRecord("a", 1));
    // The journal is closed while the file can still be written, so the child below is the one
    // that meets the read-only file.
    m_journal.reset();
    std::filesystem::permissions(file().native(), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
    // The unprivileged child must reach the file through the test folder.
    std::filesystem::permissions(m_dir.path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    // Write permission bits don't stop a root user, so the attempt runs in a child without
    // privileges. Its answer comes back as text, since an exception cannot cross a process
    // boundary.
    auto result = runUnprivileged([&] {
        try {
            journal::Journal readOnly(file(), lockerId());
            return std::string("opened");
        } catch (const SQLite::Exception& error) {
            return std::string(error.what());
        }
    });
    // Checked first, so that a child that failed for another reason isn't judged by its output.
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "The journal '" + file().utf8() + "' is read-only");
}

}  // namespace
}  // namespace cxsync::test
