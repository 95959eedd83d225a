/*
 * Reverts one path at a time in a locker folder and checks what is then on disk and in the
 * journal. A test first brings the folder to a synced or unsynced state through the fixture, keeps
 * the returned record, changes the folder, calls revert and compares the listing. Where a file has
 * to come back, the record kept from before the revert is the yardstick for size, time and
 * checksum, while the local id is compared with the new item. Folder and journal belong to one
 * fixture object, so a test's steps build on each other. The suite runs once for Ext4 and once for
 * Mounted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "LocalDiscoveryFixture.h"
#include "cxfs/FileHandle.h"
#include "support/FolderListing.h"
#include "support/LogCapture.h"
#include "sync/read_only_overrides/ReadOnlyOverrides.h"

namespace cxsync::test {
namespace {

namespace fs = std::filesystem;

class ReadOnlyOverridesTest : public ::testing::TestWithParam<Volume> {
protected:
    // The path is relative to the locker root. A true result covers both a restored item and one
    // that already matched; false is what the tests expect for a path without a record, unless a
    // real file or folder was deleted there.
    bool revert(const std::string& relative) {
        return overrideFileInReadOnly(folder().root(), cxfs::RelativePath(relative),
                                      m_fixture.journalPtr());
    }
    LockerFolder& folder() { return m_fixture.folder(); }
    std::vector<std::string> listing() { return listLocker(folder().root()); }
    std::optional<journal::FileRecord> record(const std::string& relative) {
        return m_fixture.journalPtr()->get_file_record(cxfs::RelativePath(relative));
    }

    // The placeholder at the path stands for the record, which knows its new local id.
    void expectPlaceholder(const std::string& relative, const journal::FileRecord& synced,
                           cxfs::PinState pinState) {
        const auto info = m_fixture.info(relative);
        EXPECT_TRUE(info.isOffloaded()) << relative;
        EXPECT_EQ(info.pinState, pinState) << relative;
        EXPECT_EQ(info.size, synced.file_size) << relative;
        EXPECT_EQ(info.modTime, synced.mod_time) << relative;
        // Stops here when the id is absent, since the next line dereferences it.
        ASSERT_TRUE(info.vexoId);
        EXPECT_EQ(*info.vexoId, recordVexoId(synced, lockerId()));
        const auto stored = record(relative);
        ASSERT_TRUE(stored) << relative;
        EXPECT_EQ(stored->inode, info.localId) << relative;
        EXPECT_EQ(stored->checksum, synced.checksum) << relative;
    }

    // GoogleTest sets the parameter before it constructs the test object, so GetParam() may be
    // used in this initializer. A new object is built for each test.
    LocalDiscoveryFixture m_fixture{GetParam()};
};

TEST_P(ReadOnlyOverridesTest, AddedItemsAreDeletedWithTheirContent) {
    folder().writeFile("new.txt", "mine");
    folder().writeFile("d/x.txt", "x");
    folder().writeFile("d/y/z.txt", "z");

    EXPECT_TRUE(revert("new.txt"));
    // None of these items has a record, and one call on the folder has to take the nested
    // d/y/z.txt along with it.
    EXPECT_TRUE(revert("d"));

    EXPECT_EQ(listing(), std::vector<std::string>{});
}

TEST_P(ReadOnlyOverridesTest, ChangedContentBecomesAPinnedPlaceholder) {
    const auto synced = m_fixture.syncFile("a.txt", 1);
    folder().writeFile("a.txt", "edited here");
    // Writing in place must have kept the local id; otherwise this would test a replaced file,
    // which has its own test below.
    ASSERT_EQ(m_fixture.info("a.txt").localId, synced.inode);

    EXPECT_TRUE(revert("a.txt"));

    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt placeholder"});
    expectPlaceholder("a.txt", synced, cxfs::PinState::Pinned);
}

TEST_P(ReadOnlyOverridesTest, ADeletedFileComesBackUnspecified) {
    const auto synced = m_fixture.syncFile("a.txt", 1);
    fs::remove((folder() / "a.txt").native());

    EXPECT_TRUE(revert("a.txt"));

    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt placeholder"});
    // A file that was missing comes back Unspecified, whereas one that was still present with
    // other content or another id comes back Pinned.
    expectPlaceholder("a.txt", synced, cxfs::PinState::Unspecified);
}

TEST_P(ReadOnlyOverridesTest, AFileReplacedUnderTheSameNameIsRestored) {
    const auto synced = m_fixture.syncFile("a.txt", 1);
    {
        // Held open, the removed file keeps its inode, so the new one cannot reuse the number.
        const cxfs::FileHandle old(folder() / "a.txt", cxfs::AccessFlag::Read,
                                   cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
        fs::remove((folder() / "a.txt").native());
        // Same bytes as the synced file had, so comparing content alone would not reveal the
        // replacement.
        folder().writeFile("a.txt", contentOf(1));
    }
    ASSERT_NE(m_fixture.info("a.txt").localId, synced.inode);

    EXPECT_TRUE(revert("a.txt"));

    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt placeholder"});
    expectPlaceholder("a.txt", synced, cxfs::PinState::Pinned);
}

TEST_P(ReadOnlyOverridesTest, MatchingItemsAreLeftAloneWithWhatLiesBelowThem) {
    const auto file = m_fixture.syncFile("a.txt", 1);
    m_fixture.syncDirectory("d", 2);
    m_fixture.syncFile("d/in.txt", 3);
    const auto directory = m_fixture.syncExisting("d", 2);  // its time, now that it has content
    folder().writeFile("d/new.txt", "not reverted by this call");
    // Adding new.txt changed the time of d. Putting the recorded time back makes d match its
    // record again, which is the condition this test is about.
    cxfs::setModificationTime(folder() / "d", directory.mod_time);

    EXPECT_TRUE(revert("a.txt"));
    EXPECT_TRUE(revert("d"));

    // d/new.txt has no record, yet it stays: a folder that matches its record is not searched for
    // changes below it.
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"a.txt file", "d dir", "d/in.txt file", "d/new.txt file"}));
    // The unchanged local id, together with the content check below, shows that the file was not
    // recreated as a placeholder.
    EXPECT_EQ(m_fixture.info("a.txt").localId, file.inode);
    EXPECT_EQ(record("a.txt")->inode, file.inode);
    EXPECT_EQ(cxtest::readFile((folder() / "a.txt").native()), contentOf(1));
}

TEST_P(ReadOnlyOverridesTest, ALinkWithoutRecordIsRemovedAndThePathReportedUnknown) {
    // The target need not exist, since creating a symbolic link does not check it. Nothing is
    // created under that name here.
    fs::create_symlink("elsewhere", (folder() / "link").native());
    cxtest::LogCapture log({"sync"});

    EXPECT_FALSE(revert("link"));
    EXPECT_FALSE(revert("nothing"));

    // The link is gone although revert returned false, so false does not mean that the folder was
    // left untouched.
    EXPECT_EQ(listing(), std::vector<std::string>{});
    const auto text = log.text();
    const std::string unknown = "Can't find file and file record for path 'name withheld'";
    const auto first = text.find(unknown);
    ASSERT_NE(first, std::string::npos) << text;
    // Both messages have the same text, because the path is withheld in them. Searching from first
    // + 1 demands a second occurrence, and the two lines below tell the paths apart.
    EXPECT_NE(text.find(unknown, first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("name withheld is 'link'"), std::string::npos);
    EXPECT_NE(text.find("name withheld is 'nothing'"), std::string::npos);
}

TEST_P(ReadOnlyOverridesTest, ADeletedFolderComesBackFolderBeforeContent) {
    const auto a = m_fixture.syncDirectory("a", 1);
    m_fixture.syncDirectory("a/b", 2);
    const auto c = m_fixture.syncFile("a/b/c.txt", 3);
    m_fixture.syncFile("a/b-d.txt", 4);
    m_fixture.syncFile("a/z.txt", 5);
    // Only the journal still knows the five items, and a single call on the top folder has to
    // bring them all back.
    fs::remove_all((folder() / "a").native());
    cxtest::LogCapture log({"sync"});

    EXPECT_TRUE(revert("a"));

    std::vector<std::string> order;
    const auto text = log.text();
    // The paths stand only in the debug lines that tie each node to its path.
    const std::regex line(R"(node [0-9a-f-]{36} is '([^']*)')");
    // Matches come in the order of the log, so the collected paths show the order of work. The
    // iterator points into text, which therefore has to be a named string that outlives the loop.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        order.push_back((*it)[1]);
    }
    // This is plain text order: '-' sorts before '/', so a/b-d.txt comes between the folder a/b
    // and its content a/b/c.txt. A folder's path is a prefix of the paths below it, so it still
    // comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a/b", "a/b-d.txt", "a/b/c.txt", "a/z.txt"}))
        << text;
    EXPECT_NE(text.find("Reverting children of directory 'node " + a.node_id.toString() +
                        "' in read-only mode"),
              std::string::npos);
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"a dir", "a/b dir", "a/b-d.txt placeholder",
                                        "a/b/c.txt placeholder", "a/z.txt placeholder"}));
    // Creating the children changes the time of a, so this holds only if the recorded time is set
    // after they exist.
    EXPECT_EQ(m_fixture.info("a").modTime, a.mod_time);
    EXPECT_EQ(record("a")->inode, m_fixture.info("a").localId);
    EXPECT_EQ(record("a/b")->inode, m_fixture.info("a/b").localId);
    expectPlaceholder("a/b/c.txt", c, cxfs::PinState::Unspecified);
}

INSTANTIATE_TEST_SUITE_P(Volumes, ReadOnlyOverridesTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

}  // namespace
}  // namespace cxsync::test
