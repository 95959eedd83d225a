// The icon cache on real SQLite files.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cxcrypto/Hash.h"
#include "icons_db/IconDB.h"
#include "support/TempDir.h"

namespace {

using cxcore::IconDB;
using cxcs::v1::IconPreview;

// Hashes exactly size() bytes, without a terminator, so the result can be compared with digests
// known for the same text.
cxcrypto::Sha1Digest digestOf(const std::string& content) {
    return cxcrypto::sha1::calculateSha1(std::as_bytes(std::span(content.data(), content.size())));
}

// The default icon has a zero byte in its middle, so storing it as zero-terminated text would cut
// it to two bytes and break the equality checks.
IconPreview entry(const cxuuid::NodeID& node, const std::string& content,
                  std::vector<std::uint8_t> icon = {0xff, 0xd8, 0x00, 0xff, 0xd9}) {
    return IconPreview{node.bytes(), std::move(icon), digestOf(content)};
}

// Key, iv and tag get different bytes, 7, 8 and 9 by default, so a mix-up of iv and tag, which
// have equal length, would show in a comparison.
cxsync::IconsReference reference(cxsync::RemoteUrl url, std::uint8_t fill = 7) {
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 16> iv{};
    std::array<std::uint8_t, 16> tag{};
    key.fill(fill);
    iv.fill(static_cast<std::uint8_t>(fill + 1));
    tag.fill(static_cast<std::uint8_t>(fill + 2));
    return cxsync::IconsReference(std::move(url), key, iv, tag);
}

// Each test gets its own directory and file. raw() opens without the create flag, so open() has to
// have made the file first, or the raw connection throws.
class IconDBTest : public ::testing::Test {
protected:
    cxfs::AbsolutePath file() const { return cxfs::AbsolutePath(m_dir.path() / "icons.db"); }
    // Every call creates another IconDB over the same file, which is how the tests play a restart.
    std::shared_ptr<IconDB> open() const { return IconDB::create(file()); }
    // A second, plain connection to the same file, as a damaged or foreign writer would be.
    SQLite::Database raw() const { return SQLite::Database(file().utf8(), SQLite::OPEN_READWRITE); }
    // Counts through a separate connection, so it sees what was committed to the file and not what
    // an IconDB may hold in memory. The table name is pasted into the SQL and must be a plain
    // identifier.
    int rows(const char* table) const {
        auto db = raw();
        return db.execAndGet(std::string("SELECT count(*) FROM ") + table).getInt();
    }

    cxtest::TempDir m_dir;
};

TEST(IconDBPaths, CacheLiesInTheIconsFolderOfTheHiddenSyncFolder) {
    EXPECT_EQ(IconDB::defaultDbName().utf8(), "icons.db");
    EXPECT_EQ(IconDB::defaultPath().utf8(), ".cxsync/icons/icons.db");
}

TEST_F(IconDBTest, OpeningCreatesBothTablesAndReopeningKeepsTheContent) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    {
        auto db = open();
        EXPECT_TRUE(db->getAll().empty());
        EXPECT_FALSE(db->getReference());
        // Written before the block ends; the handle is gone when `again` opens, so the entry read
        // there has to come from the file.
        db->set(entry(node, "a"));
    }
    {
        auto conn = raw();
        EXPECT_TRUE(conn.tableExists("icons"));
        EXPECT_TRUE(conn.tableExists("reference"));
    }
    auto again = open();
    ASSERT_EQ(again->getAll().size(), 1u);
    EXPECT_EQ(again->get(node), entry(node, "a"));
}

TEST_F(IconDBTest, RowsAreStoredInTheDocumentedForm) {
    const auto node = cxuuid::NodeID::fromString("0f8fad5b-d9cb-469f-a165-70867728950e");
    auto db = open();
    // This overload takes the reference and the entries together and fills both tables, which are
    // then read with plain SQL instead of through IconDB.
    db->set(reference(cxuuid::CloudFileID::fromString("7c9e6679-7425-40de-944b-e07fc1f90ae7")),
            {entry(node, "abc")});
    auto conn = raw();
    SQLite::Statement icons(conn, "SELECT nodeid, checksum, length(icon) FROM icons");
    ASSERT_TRUE(icons.executeStep());
    EXPECT_EQ(icons.getColumn(0).getString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    // The well-known SHA-1 of "abc" in lower-case hexadecimal behind its prefix. Since it is
    // written out here, a change of the stored form cannot slip through by altering writer and
    // reader together.
    EXPECT_EQ(icons.getColumn(1).getString(), "SHA1:a9993e364706816aba3e25717850c26c9cd0d89d");
    // The length of the default icon; a blob cut at its zero byte would give 2.
    EXPECT_EQ(icons.getColumn(2).getInt(), 5);
    SQLite::Statement ref(conn, "SELECT url, length(key), length(iv), length(tag) FROM reference");
    ASSERT_TRUE(ref.executeStep());
    EXPECT_EQ(ref.getColumn(0).getString(), "7c9e6679-7425-40de-944b-e07fc1f90ae7");
    EXPECT_EQ(ref.getColumn(1).getInt(), 32);
    EXPECT_EQ(ref.getColumn(2).getInt(), 16);
    EXPECT_EQ(ref.getColumn(3).getInt(), 16);
}

TEST_F(IconDBTest, SettingANodeAgainReplacesItsEntry) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    const cxuuid::NodeID other(cxuuid::makeUuidV4());
    auto db = open();
    db->set(entry(node, "old", {1}));
    db->set(entry(other, "other"));
    // Differs from the first entry in both digest and icon, so a replacement of just one column
    // would be noticed. The total of two rows shows that no second row was added for the node.
    db->set(entry(node, "new", {2, 3}));
    const auto all = db->getAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(db->get(node), entry(node, "new", {2, 3}));
    EXPECT_EQ(db->get(other), entry(other, "other"));
}

TEST_F(IconDBTest, AbsentNodeAndEmptyReferenceTableGiveNothing) {
    auto db = open();
    // With another node's row present, the lookup below has to miss by its id and not merely
    // because the table is empty.
    db->set(entry(cxuuid::NodeID(cxuuid::makeUuidV4()), "x"));
    EXPECT_FALSE(db->get(cxuuid::NodeID(cxuuid::makeUuidV4())));
    EXPECT_FALSE(db->getReference());
}

TEST_F(IconDBTest, EraseRemovesOneEntryAndIgnoresAnAbsentOne) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    const cxuuid::NodeID kept(cxuuid::makeUuidV4());
    auto db = open();
    db->set(entry(node, "a"));
    db->set(entry(kept, "b"));
    db->erase(node);
    // An unknown node must neither throw nor touch other rows; `kept` is checked for that.
    db->erase(cxuuid::NodeID(cxuuid::makeUuidV4()));
    EXPECT_FALSE(db->get(node));
    EXPECT_TRUE(db->get(kept));
}

TEST_F(IconDBTest, WipeOutEmptiesBothTables) {
    auto db = open();
    db->set(reference(cxuuid::CloudFileID(cxuuid::makeUuidV4())),
            {entry(cxuuid::NodeID(cxuuid::makeUuidV4()), "a"),
             entry(cxuuid::NodeID(cxuuid::makeUuidV4()), "b")});
    db->wipeOut();
    EXPECT_TRUE(db->getAll().empty());
    EXPECT_FALSE(db->getReference());
}

TEST_F(IconDBTest, ReferenceUrlReadsBackAsCloudIdOrLegacyText) {
    auto db = open();
    const cxuuid::CloudFileID id(cxuuid::makeUuidV4());
    // An empty entry list is allowed: the reference is stored without any icon.
    db->set(reference(id), {});
    EXPECT_EQ(db->getReference(), reference(id));

    // Clears the first reference, so that what is read next can come from the text one alone.
    db->wipeOut();
    db->set(reference(std::string("locker/icons.bin")), {});
    const auto legacy = db->getReference();
    ASSERT_TRUE(legacy);
    // Checked before std::get, which would throw if the text had been read back as the other
    // alternative.
    ASSERT_TRUE(std::holds_alternative<std::string>(legacy->url));
    EXPECT_EQ(std::get<std::string>(legacy->url), "locker/icons.bin");
    EXPECT_EQ(*legacy, reference(std::string("locker/icons.bin")));
}

TEST_F(IconDBTest, ChecksumWithoutPrefixReadsBackAsTheSameDigest) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    // Called for its effect on disk: it creates the file and tables that raw() needs, and the
    // handle is dropped at once.
    open();
    {
        auto conn = raw();
        SQLite::Statement insert(conn, "INSERT INTO icons VALUES (?1, ?2, x'0102')");
        insert.bind(1, node.toString());
        // The digest of "abc" again, in upper case and without a prefix. Both differences have to
        // vanish on reading, so the value equals digestOf("abc").
        insert.bind(2, std::string("A9993E364706816ABA3E25717850C26C9CD0D89D"));
        insert.exec();
    }
    const auto read = open()->get(node);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->file_checksum, digestOf("abc"));
    EXPECT_EQ(read->icon, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(IconDBTest, ReferenceSetThatFailsMidwayLeavesTheCacheAsItWas) {
    const cxuuid::NodeID before(cxuuid::makeUuidV4());
    auto db = open();
    db->set(entry(before, "kept"));
    {
        auto conn = raw();
        // The trigger is part of the file's schema, so it also applies to the connection `db`
        // already holds. ABORT undoes just the failing INSERT; icon rows written earlier in the
        // same call disappear only if set rolls back its whole transaction.
        conn.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON reference BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
    }
    // One entry is new and one would overwrite `before`, so both a leftover insert and a leftover
    // replacement would fail the checks that follow.
    EXPECT_THROW(
        db->set(reference(cxuuid::CloudFileID(cxuuid::makeUuidV4())),
                {entry(cxuuid::NodeID(cxuuid::makeUuidV4()), "new"), entry(before, "replaced")}),
        SQLite::Exception);
    const auto all = db->getAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], entry(before, "kept"));
    EXPECT_FALSE(db->getReference());
}

TEST_F(IconDBTest, FileLockedByAnotherConnectionFailsAtOnce) {
    auto db = open();
    auto conn = raw();
    // EXCLUSIVE takes the lock immediately instead of at the first write. Both connections live in
    // this one thread, so the lock cannot be released while set runs; set has to give up with an
    // exception.
    conn.exec("BEGIN EXCLUSIVE");
    EXPECT_THROW(db->set(entry(cxuuid::NodeID(cxuuid::makeUuidV4()), "x")), SQLite::Exception);
    conn.exec("ROLLBACK");
}

// A damaged row costs its own entry only: it is dropped from the file and later reads, and
// every sound row still reads back.
struct DamagedEntry {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores.
    const char* name;
    const char* nodeId;    // SQL literal
    const char* checksum;  // SQL literal
};

// Adds the parameter through WithParamInterface, because TestWithParam would bring in
// ::testing::Test a second time beside IconDBTest.
class DamagedEntryTest : public IconDBTest, public ::testing::WithParamInterface<DamagedEntry> {};

TEST_P(DamagedEntryTest, IsDroppedAndTheOthersStillRead) {
    const cxuuid::NodeID sound(cxuuid::makeUuidV4());
    auto db = open();
    db->set(entry(sound, "sound"));
    {
        auto conn = raw();
        // The literals are pasted in and not bound as text, so a case can also supply NULL or a
        // blob.
        conn.exec(std::string("INSERT INTO icons VALUES (") + GetParam().nodeId + ", " +
                  GetParam().checksum + ", x'00')");
    }
    // Proves that the table accepted the damaged row. Without this, the later count of 1 could
    // just mean that the insert had no effect.
    ASSERT_EQ(rows("icons"), 2);
    const auto all = db->getAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], entry(sound, "sound"));
    EXPECT_EQ(rows("icons"), 1);
    EXPECT_EQ(db->getAll().size(), 1u);
}

// Each case spoils one column. The lower-case prefix is refused although the digits may have
// either case, and the blob case holds the 20 bytes of a real digest but has the wrong column
// type.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedEntryTest,
    ::testing::Values(
        DamagedEntry{"PrefixWith39Digits", "'11111111-1111-4111-8111-111111111111'",
                     "'SHA1:a9993e364706816aba3e25717850c26c9cd0d89'"},
        DamagedEntry{"LowerCasePrefix", "'11111111-1111-4111-8111-111111111111'",
                     "'sha1:a9993e364706816aba3e25717850c26c9cd0d89d'"},
        DamagedEntry{"NotHexadecimal", "'11111111-1111-4111-8111-111111111111'",
                     "'SHA1:z9993e364706816aba3e25717850c26c9cd0d89d'"},
        DamagedEntry{"ChecksumMissing", "'11111111-1111-4111-8111-111111111111'", "NULL"},
        DamagedEntry{"ChecksumIsABlob", "'11111111-1111-4111-8111-111111111111'",
                     "x'a9993e364706816aba3e25717850c26c9cd0d89d'"},
        DamagedEntry{"NodeIdNotAUuid", "'not-a-uuid'",
                     "'SHA1:a9993e364706816aba3e25717850c26c9cd0d89d'"},
        DamagedEntry{"NodeIdMissing", "NULL", "'SHA1:a9993e364706816aba3e25717850c26c9cd0d89d'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IconDBTest, DamagedEntryOfTheAskedNodeReadsAsAbsentAndIsDropped) {
    const cxuuid::NodeID node(cxuuid::makeUuidV4());
    open();
    {
        auto conn = raw();
        // Two digits instead of 40. Here the damaged row is met by get for its own node, not by
        // getAll, and has to be deleted on that path as well.
        SQLite::Statement insert(conn, "INSERT INTO icons VALUES (?1, 'SHA1:00', x'00')");
        insert.bind(1, node.toString());
        insert.exec();
    }
    auto db = open();
    EXPECT_FALSE(db->get(node));
    EXPECT_EQ(rows("icons"), 0);
}

// Reference rows whose blobs are too short or too long: never read past a blob.
struct DamagedReference {
    // Serves as the test name suffix, under the same naming rule as for the entries.
    const char* name;
    const char* values;  // url, key, iv, tag as SQL literals
};

class DamagedReferenceTest : public IconDBTest,
                             public ::testing::WithParamInterface<DamagedReference> {};

TEST_P(DamagedReferenceTest, ReadsAsNoReferenceAndIsDropped) {
    auto db = open();
    {
        auto conn = raw();
        // Pastes all four columns at once, so `values` must list them in table order.
        conn.exec(std::string("INSERT INTO reference VALUES (") + GetParam().values + ")");
    }
    EXPECT_FALSE(db->getReference());
    EXPECT_EQ(rows("reference"), 0);
    // The next update can store a sound one.
    const cxuuid::CloudFileID id(cxuuid::makeUuidV4());
    // Must work after the drop, with no trace of the damaged row in what is read back.
    db->set(reference(id), {});
    EXPECT_EQ(db->getReference(), reference(id));
}

// A sound row has lengths 32, 16 and 16. The cases miss that by one byte (31 or 17), by an empty
// blob, by text in place of a blob, or by a NULL url. The url 'u' is not the cause of any drop,
// since text that is no cloud id is legal.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedReferenceTest,
    ::testing::Values(DamagedReference{"ShortKey", "'u', zeroblob(31), zeroblob(16), zeroblob(16)"},
                      DamagedReference{"LongIv", "'u', zeroblob(32), zeroblob(17), zeroblob(16)"},
                      DamagedReference{"EmptyTag", "'u', zeroblob(32), zeroblob(16), x''"},
                      DamagedReference{"KeyAsText", "'u', 'k', zeroblob(16), zeroblob(16)"},
                      DamagedReference{"UrlMissing",
                                       "NULL, zeroblob(32), zeroblob(16), zeroblob(16)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
