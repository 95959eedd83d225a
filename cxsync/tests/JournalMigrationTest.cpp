/*
 * Runs the journal migration on real SQLite files: a legacy journal in the sync folder is copied
 * to the hidden journals folder and the copy's version is raised. The fixture writes legacy
 * journals under the names that legacyDbName gives for numbered unit URLs, calls the migration,
 * and then inspects both sides through separate connections. The tests share three expectations:
 * the legacy file keeps its content, a journal already in the current place wins, and a failed or
 * killed run leaves nothing under the current name.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "JournalFixture.h"
#include "cxfs/FileOperations.h"
#include "support/ExpectThrow.h"
#include "sync/CxSyncException.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/migration/JournalMigration.h"

namespace cxsync::test {
namespace {

namespace fs = std::filesystem;
using migration::legacyDbName;

const cxuuid::Uuid kUser = cxuuid::fromString("a1b2c3d4-e5f6-4708-9a0b-1c2d3e4f5a6b");
// The braces stay in the text, as the migration puts its own unit numbers there. unitUrl() writes
// the same URL with the number filled in, so both must change together or no legacy name will
// match.
constexpr std::string_view kPattern = "https://unit{}.example.test";

// Gives a missing record a printable form, so a failed comparison shows text and nothing
// dereferences an empty optional.
std::string text(const std::optional<journal::FileRecord>& record) {
    return record ? record->toString() : "none";
}

std::string unitUrl(int unit) {
    return fmt::format("https://unit{}.example.test", unit);
}

class JournalMigrationTest : public ::testing::Test {
protected:
    cxfs::AbsolutePath folder() const { return cxfs::AbsolutePath(m_dir.path().string()); }
    // The file name depends on unit, locker and user, so a journal written here is found only when
    // the migration is called with the same three.
    cxfs::AbsolutePath legacyPath(int unit) const {
        return folder() / legacyDbName(unitUrl(unit), lockerId(), kUser);
    }
    // Spells out the expected place independently of the path that the migration returns.
    cxfs::AbsolutePath currentPath() const {
        return folder() / common::kCxSyncHiddenDirectory / common::kCxSyncJournalDirectory /
               journal::Journal::generateDbName(lockerId());
    }

    // A journal as the first-generation client left it: records and one version row.
    void writeLegacy(int unit, std::optional<cxutil::Version> version) const {
        // This journal is local, so its connection is closed on return and the tests start with a
        // legacy file that nobody holds open.
        journal::Journal legacy(legacyPath(unit), lockerId());
        legacy.set_file_record(fileRecord("docs/a.txt", 1));
        legacy.set_file_record(directoryRecord("docs", 2));
        // Without a version the table stays empty, which is the "no version row" case below.
        if (version) {
            legacy.addVersion(*version);
        }
    }

    std::optional<cxfs::AbsolutePath> migrate() const {
        return migration::migrateJournalIfNeeded(folder(), lockerId(), kUser, kPattern);
    }

    // Reads through plain SQLite rather than the Journal class, so the check doesn't depend on
    // what opening a Journal does to a file. An empty table gives nullopt.
    static std::optional<cxutil::Version> versionOf(const cxfs::AbsolutePath& path) {
        SQLite::Database db(path.utf8(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT major, minor, patch FROM version LIMIT 1");
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return cxutil::Version{query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                               query.getColumn(2).getInt()};
    }

    std::vector<std::string> journalsFolder() const {
        std::vector<std::string> names;
        std::error_code error;
        // With the error_code overload a missing folder yields an empty range instead of an
        // exception, so "no folder" and "empty folder" both give an empty list.
        for (const auto& entry : fs::directory_iterator(currentPath().parent().native(), error)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_dir;
};

TEST_F(JournalMigrationTest, LegacyNameIsStableAndMatchesTheDigestOfUserUnitAndLocker) {
    // MD5("a1b2c3d4-e5f6-4708-9a0b-1c2d3e4f5a6b@https://unit1.example.test:"
    //     "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9"), worked out with Python's hashlib.
    EXPECT_EQ(legacyDbName(unitUrl(1), lockerId(), kUser).unixString(), "._sync_0762b1a66a74.db");
    // Two separate calls must agree, because a later run can find the file only by working out the
    // same name again.
    EXPECT_EQ(legacyDbName(unitUrl(1), lockerId(), kUser),
              legacyDbName(unitUrl(1), lockerId(), kUser));
    EXPECT_NE(legacyDbName(unitUrl(1), lockerId(), kUser),
              legacyDbName(unitUrl(2), lockerId(), kUser));
    // Here the unfilled pattern itself serves as the URL, and just the shape of the name is
    // checked: the prefix, twelve lowercase hex digits and the extension.
    const auto name =
        legacyDbName(migration::kLegacyUnitUrlPattern, lockerId(), kUser).unixString();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\._sync_[0-9a-f]{12}\.db)"))) << name;
}

TEST_F(JournalMigrationTest, CopiesAVersion265JournalAndRaisesTheCopysVersion) {
    writeLegacy(1, cxutil::Version{2, 6, 5});
    // Taken after the writer has closed the file, so a later difference could only come from the
    // migration or from the checks that follow it.
    const auto legacyBytes = cxtest::readFile(legacyPath(1).native());

    const auto migrated = migrate();

    ASSERT_TRUE(migrated);
    // Nothing was added beside the legacy file either.
    EXPECT_FALSE(fs::exists(legacyPath(1).utf8() + "-wal"));
    EXPECT_FALSE(fs::exists(legacyPath(1).utf8() + "-shm"));
    EXPECT_EQ(*migrated, currentPath());
    // The file alone is the whole journal: no log beside it, nothing left of the staging copy.
    EXPECT_EQ(journalsFolder(), std::vector<std::string>{currentPath().filename().utf8()});
    // Goes before the Journal below is opened, so the version is seen as the migration left it.
    EXPECT_EQ(versionOf(*migrated), (cxutil::Version{3, 0, 0}));
    journal::Journal copy(*migrated, lockerId());
    EXPECT_EQ(text(copy.get_file_record(cxfs::RelativePath("docs/a.txt"))),
              fileRecord("docs/a.txt", 1).toString());
    EXPECT_EQ(text(copy.get_file_record(cxfs::RelativePath("docs"))),
              directoryRecord("docs", 2).toString());
    // The legacy file was only read.
    EXPECT_EQ(versionOf(legacyPath(1)), (cxutil::Version{2, 6, 5}));
    EXPECT_EQ(cxtest::readFile(legacyPath(1).native()), legacyBytes);
}

TEST_F(JournalMigrationTest, ChangesStillInTheLegacyLogAreCopied) {
    // Stays open during the migration on purpose. Closing the last connection would normally fold
    // the write-ahead log into the main file, and there would be no pending changes left to test.
    journal::Journal legacy(legacyPath(1), lockerId());
    legacy.addVersion(cxutil::Version{2, 6, 5});
    legacy.set_file_record(fileRecord("late.txt", 7));
    // A precondition of the test: without a log file the copy could succeed by reading the main
    // file alone.
    ASSERT_TRUE(fs::exists(legacyPath(1).utf8() + "-wal"));

    const auto migrated = migrate();

    ASSERT_TRUE(migrated);
    journal::Journal copy(*migrated, lockerId());
    EXPECT_EQ(copy.getVersion(), (cxutil::Version{3, 0, 0}));
    EXPECT_EQ(text(copy.get_file_record(cxfs::RelativePath("late.txt"))),
              fileRecord("late.txt", 7).toString());
}

TEST_F(JournalMigrationTest, OnlyTheFirstExistingCandidateCounts) {
    // One starting state and its outcome. Each pair in legacy is a unit number with the version to
    // write, where nullopt means a journal without a version row; migratedUnit is empty when no
    // migration is expected.
    struct Case {
        std::string name;
        std::vector<std::pair<int, std::optional<cxutil::Version>>> legacy;
        bool currentExists;
        std::optional<int> migratedUnit;
    };
    // The order of the units matters. With unit 1 at 2.6.4 and unit 2 at 2.6.5 nothing is
    // migrated, because unit 1 exists and ends the search although its version doesn't qualify.
    // The single-unit rows put versions on both sides of 2.6.5 to show that it must match exactly.
    const std::vector<Case> cases = {
        {"unit 2 before unit 3",
         {{2, cxutil::Version{2, 6, 5}}, {3, cxutil::Version{2, 6, 5}}},
         false,
         2},
        {"unit 4 alone", {{4, cxutil::Version{2, 6, 5}}}, false, 4},
        {"first candidate of another version",
         {{1, cxutil::Version{2, 6, 4}}, {2, cxutil::Version{2, 6, 5}}},
         false,
         std::nullopt},
        {"version 3.0.0", {{1, cxutil::Version{3, 0, 0}}}, false, std::nullopt},
        {"version 2.6.4", {{1, cxutil::Version{2, 6, 4}}}, false, std::nullopt},
        {"version 2.7.0", {{1, cxutil::Version{2, 7, 0}}}, false, std::nullopt},
        {"no version row", {{1, std::nullopt}}, false, std::nullopt},
        {"a current journal exists", {{1, cxutil::Version{2, 6, 5}}}, true, std::nullopt},
        {"no legacy journal", {}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture folder. A journal migrated by an earlier case would count as
        // the current one and block the next, so the folder is emptied and made again.
        fs::remove_all(m_dir.path());
        fs::create_directories(m_dir.path());
        for (const auto& [unit, version] : c.legacy) {
            writeLegacy(unit, version);
        }
        if (c.currentExists) {
            common::createJournalsDirectory(folder());
            // The content is no database at all; reading it back unchanged shows that the file's
            // mere presence stops the migration.
            cxtest::writeFile(currentPath().native(), "current");
        }

        const auto migrated = migrate();

        EXPECT_EQ(migrated.has_value(), c.migratedUnit.has_value());
        if (c.currentExists) {
            EXPECT_EQ(cxtest::readFile(currentPath().native()), "current");
        } else if (!c.migratedUnit) {
            EXPECT_FALSE(fs::exists(currentPath().native()));
        }
        for (const auto& [unit, version] : c.legacy) {
            // Holds for migrated and refused cases alike: the legacy version never changes, and a
            // journal without a version row still gives nullopt.
            EXPECT_EQ(versionOf(legacyPath(unit)), version) << unit;
        }
        if (c.migratedUnit) {
            // The unit's own journal was taken: its version row now reads 3.0.0 in the copy,
            // and the other candidates were not looked at.
            EXPECT_EQ(versionOf(*migrated), (cxutil::Version{3, 0, 0}));
        }
    }
}

TEST_F(JournalMigrationTest, AFileThatIsNoDatabaseIsNotMigrated) {
    // Unreadable content counts as "nothing to migrate" and not as an error, so migrate() must
    // return empty without throwing and leave the bytes alone.
    cxtest::writeFile(legacyPath(1).native(), std::string(4096, 'x'));
    EXPECT_FALSE(migrate());
    EXPECT_EQ(cxtest::readFile(legacyPath(1).native()), std::string(4096, 'x'));
    EXPECT_FALSE(fs::exists(currentPath().native()));
}

TEST_F(JournalMigrationTest, AFailedVersionUpdateLeavesNoJournalAndThrows100) {
    // A version that can be read but not changed.
    {
        // The inner scope closes this connection before the migration starts.
        SQLite::Database db(legacyPath(1).utf8(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // A view answers the SELECT with 2.6.5, so the version check passes, but SQLite refuses to
        // update a view. That makes the run fail after the copy was made, at the step that raises
        // the version.
        db.exec("CREATE VIEW version AS SELECT 2 AS major, 6 AS minor, 5 AS patch");
    }
    EXPECT_CX_THROW(
        migrate(), CxSyncException, 100,
        "Failed to migrate journal. Reason: cannot modify version because it is a view");
    EXPECT_FALSE(fs::exists(currentPath().native()));
    // Covers more than the line above: a staging copy under another name would show up here too.
    EXPECT_EQ(journalsFolder(), std::vector<std::string>{});
    EXPECT_EQ(versionOf(legacyPath(1)), (cxutil::Version{2, 6, 5}));
}

TEST_F(JournalMigrationTest, AKillBetweenCopyAndRenameLeavesNoJournalTakenAsCurrent) {
    writeLegacy(1, cxutil::Version{2, 6, 5});
    const auto root = folder();
    // The migration runs in a child process because a kill must end it without destructors or
    // cleanup code running.
    LiveChild child([&](const auto& say) {
        // This variant takes a callback that runs once the staging copy is ready. The callback
        // never returns, so the child stays at that point until it is killed.
        migration::detail::migrateJournalIfNeeded(root, lockerId(), kUser, kPattern,
                                                  [&](const cxfs::AbsolutePath&) {
                                                      say("staged");
                                                      // pause() comes back after a handled signal, hence
                                                      // the loop.
                                                      for (;;) {
                                                          ::pause();
                                                      }
                                                  });
        // Sent only if the migration gets past the callback; as the first line it would fail the
        // comparison with "staged" below.
        say("returned");
    });
    std::string line;
    ASSERT_TRUE(child.readLine(line));
    // Seeing this line before the kill proves that the child had reached the callback, so the kill
    // cannot land too early.
    ASSERT_EQ(line, "staged");
    child.kill();

    EXPECT_FALSE(fs::exists(currentPath().native()));
    // The next run starts again from the legacy journal and replaces the leftover.
    const auto migrated = migrate();
    ASSERT_TRUE(migrated);
    // Exactly one name is left, so the second run also got rid of the staging copy that the killed
    // child could not remove.
    EXPECT_EQ(journalsFolder(), std::vector<std::string>{currentPath().filename().utf8()});
    journal::Journal copy(*migrated, lockerId());
    EXPECT_EQ(copy.getVersion(), (cxutil::Version{3, 0, 0}));
    EXPECT_EQ(text(copy.get_file_record(cxfs::RelativePath("docs/a.txt"))),
              fileRecord("docs/a.txt", 1).toString());
}

TEST_F(JournalMigrationTest, MigrateIfNeededAlsoMigratesOffloadedFiles) {
    writeLegacy(1, cxutil::Version{2, 6, 5});
    // The folder and file match the two paths that writeLegacy recorded, so the file step has
    // something on disk to work on.
    fs::create_directories(m_dir / "docs");
    cxtest::writeFile(m_dir / "docs" / "a.txt", "content");
    // URLs from this pattern lead to other legacy names, so the journal is not found, the result
    // is empty and the next call still has its work to do.
    EXPECT_FALSE(migration::migrateIfNeeded(folder(), lockerId(), kUser, "https://other{}.test"));

    const auto result = migration::migrateIfNeeded(folder(), lockerId(), kUser, kPattern);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, currentPath());
    // The expected order is fixed, with the folder before the file inside it.
    EXPECT_EQ(result->second.migrated,
              (std::vector<cxfs::RelativePath>{cxfs::RelativePath("docs"),
                                               cxfs::RelativePath("docs/a.txt")}));
    EXPECT_TRUE(result->second.failed.empty());
    // The journal made by the call above now counts as current, so a second run has nothing to do.
    EXPECT_FALSE(migration::migrateIfNeeded(folder(), lockerId(), kUser, kPattern));
}

}  // namespace
}  // namespace cxsync::test
