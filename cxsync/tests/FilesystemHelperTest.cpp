/*
 * Covers the helpers that name conflict copies, find, park and remove synced items, and write
 * their attributes. The name rules are tested on text alone; the other tests work on real files,
 * once per volume type. Those tests mostly set up an item on disk together with its journal
 * record, make the two disagree in one respect, and check that the helper refuses and leaves the
 * user's data in place. Local ids tie a record to its file, so several tests copy the id of a
 * newly made file into the record first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "JournalFixture.h"
#include "SyncedItems.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "sync/CxSyncException.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync::test {
namespace {

// --- conflict names: pure text rules -------------------------------------------------------

struct ConflictNameCase {
    std::string name;
    // 0 gives the bare suffix, any other value is added in brackets: 2 becomes "_conflict(2)".
    std::uint64_t counter;
    std::string expected;
};
// Found by GoogleTest through the argument's namespace; it makes a failure name the case instead
// of dumping the bytes of the struct.
void PrintTo(const ConflictNameCase& c, std::ostream* os) {
    *os << c.name << " " << c.counter;
}

class ConflictFilenameTest : public ::testing::TestWithParam<ConflictNameCase> {};

// Only the last dot counts, so "archive.tar.gz" keeps ".tar" in front of the suffix. Without a dot
// the suffix goes at the end, and for ".profile" the leading dot is the last one, which gives
// "_conflict.profile".
TEST_P(ConflictFilenameTest, InsertsTheSuffixBeforeTheLastDot) {
    EXPECT_EQ(conflictFilename(cxfs::Filename(GetParam().name), GetParam().counter).utf8(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConflictFilenameTest,
    ::testing::Values(ConflictNameCase{"report.pdf", 0, "report_conflict.pdf"},
                      ConflictNameCase{"report.pdf", 2, "report_conflict(2).pdf"},
                      ConflictNameCase{"archive.tar.gz", 1, "archive.tar_conflict(1).gz"},
                      ConflictNameCase{"Makefile", 0, "Makefile_conflict"},
                      ConflictNameCase{".profile", 0, "_conflict.profile"}));

struct StripCase {
    std::string name;
    std::string base;
    // Empty means that the name carries no conflict suffix and comes back unchanged; 0 means a
    // suffix without a number.
    std::optional<std::uint64_t> counter;
};
void PrintTo(const StripCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoveConflictExtensionTest : public ::testing::TestWithParam<StripCase> {};

// Empty brackets count as 0. Letters in the brackets, a second pair of brackets, a number too
// large for 64 bits or nothing in front of the suffix leave the name whole. Hence
// "_conflict.profile" is not turned back into ".profile", although conflictFilename produces it.
TEST_P(RemoveConflictExtensionTest, GivesBaseNameAndCounter) {
    const auto [base, counter] = removeConflictExtension(cxfs::Filename(GetParam().name));
    EXPECT_EQ(base.utf8(), GetParam().base);
    EXPECT_EQ(counter, GetParam().counter);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RemoveConflictExtensionTest,
    ::testing::Values(StripCase{"report_conflict.pdf", "report.pdf", 0},
                      StripCase{"report_conflict(12).pdf", "report.pdf", 12},
                      StripCase{"a_conflict().txt", "a.txt", 0},
                      StripCase{"Makefile_conflict", "Makefile", 0},
                      StripCase{"report.pdf", "report.pdf", std::nullopt},
                      StripCase{"report(2).pdf", "report(2).pdf", std::nullopt},
                      StripCase{"a_conflict(x).txt", "a_conflict(x).txt", std::nullopt},
                      StripCase{"a_conflict(1)(2).txt", "a_conflict(1)(2).txt", std::nullopt},
                      StripCase{"_conflict.profile", "_conflict.profile", std::nullopt},
                      StripCase{"a_conflict(99999999999999999999999).txt",
                                "a_conflict(99999999999999999999999).txt", std::nullopt},
                      StripCase{").txt", ").txt", std::nullopt}));

// --- on a plain folder and through a mounted locker ----------------------------------------

using FilesystemHelperTest = SyncedFolderTest;

TEST_P(FilesystemHelperTest, LinksAreLeftOutAndRemovedOnRequest) {
    m_folder.writeFile("f", "x");
    // The target is relative and resolves in the link's own folder, so the link points at an
    // existing file and is still left out.
    std::filesystem::create_symlink("f", (m_folder / "link").native());
    EXPECT_TRUE(getFileInfo(m_folder / "f", false));
    EXPECT_FALSE(getFileInfo(m_folder / "none", false));
    EXPECT_FALSE(getFileInfo(m_folder / "link", false));
    EXPECT_TRUE(exists("link"));
    // Even when the link is removed, the result is empty: the flag decides about the link, not
    // about what is returned.
    EXPECT_FALSE(getFileInfo(m_folder / "link", true));
    EXPECT_FALSE(exists("link"));
}

TEST_P(FilesystemHelperTest, PredecessorIsFoundInPlaceOrParked) {
    const auto record = synced("doc.txt", "hello", 1);
    const auto found = getFileInfoFromPredecessor(m_folder.root(), record, lockerId());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, m_folder / "doc.txt");

    // Another name in the same folder (same inode): no longer the recorded item.
    cxfs::rename(m_folder / "doc.txt", m_folder / "Doc.txt");
    EXPECT_FALSE(getFileInfoFromPredecessor(m_folder.root(), record, lockerId()));

    // Parking moves the file into kTmpDir under its node id, so the record alone is enough to find
    // it again, whatever the file was called before.
    renameTempFile(m_folder.root(), cxfs::FileInfo::fromPath(m_folder / "Doc.txt"), record);
    const auto parked = getFileInfoFromPredecessor(m_folder.root(), record, lockerId());
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->path, m_folder.root() / kTmpDir / cxfs::Filename(nodeId(1).toString()));
}

TEST_P(FilesystemHelperTest, ParkingReplacesAnEarlierParkedFileAndChecksTheLocalId) {
    const auto first = synced("a", "one", 1);
    renameTempFile(m_folder.root(), cxfs::FileInfo::fromPath(m_folder / "a"), first);
    m_folder.writeFile("a", "two");
    // Keeps the node id, and with it the parked name, but takes the new file's local id. That
    // makes the second parking land on the first one's place.
    auto second = first;
    second.inode = cxfs::FileInfo::fromPath(m_folder / "a").localId;
    const auto info = cxfs::FileInfo::fromPath(m_folder / "a");
    // The record still has the local id of the file parked earlier. The check has to fail before
    // anything is moved, since the next call parks the same file from the same info.
    EXPECT_CX_THROW(renameTempFile(m_folder.root(), info, first), CxSyncException, 33,
                    fmt::format("Expected local id '{}', but local id is '{}'", info.localId.get(),
                                first.inode.get()));
    renameTempFile(m_folder.root(), info, second);
    const auto parked = m_folder.root() / kTmpDir / cxfs::Filename(nodeId(1).toString());
    EXPECT_EQ(cxtest::readFile(parked.native()), "two");
}

TEST_P(FilesystemHelperTest, RemovesOnlyWhatTheJournalRecorded) {
    // An item that was never on disk counts as removed, so the result is true and not an error.
    EXPECT_TRUE(
        removePredecessorFromFilesystem(m_folder.root(), fileRecord("never", 9), m_journal));

    const auto changed = synced("changed.txt", "12345", 1);
    m_folder.writeFile("changed.txt", "54321");  // same size, same inode, other content
    EXPECT_FALSE(removePredecessorFromFilesystem(m_folder.root(), changed, m_journal));
    EXPECT_TRUE(exists("changed.txt"));
    EXPECT_TRUE(m_journal->get_file_record(changed.path));

    const auto same = synced("same.txt", "abc", 2);
    // Success takes both the file and its record away; in the refused case above both stay.
    EXPECT_TRUE(removePredecessorFromFilesystem(m_folder.root(), same, m_journal));
    EXPECT_FALSE(exists("same.txt"));
    EXPECT_FALSE(m_journal->get_file_record(same.path));
}

TEST_P(FilesystemHelperTest, OffloadedFileIsRemovedWithoutItsContent) {
    auto record = fileRecord("placeholder", 3);
    const auto info = createOffloadFile(m_folder.root(), m_folder / "placeholder", lockerId(),
                                        record, cxfs::PinState::Unpinned);
    // The placeholder's local id must be in the record for the two to match. Its content can't
    // match the recorded checksum, so a removal that compared content would refuse here.
    record.inode = info.localId;  // size and checksum stay the real file's
    m_journal->set_file_record(record);
    EXPECT_TRUE(removePredecessorFromFilesystem(m_folder.root(), record, m_journal));
    EXPECT_FALSE(exists("placeholder"));
}

TEST_P(FilesystemHelperTest, FolderWithUnknownOrHiddenEntriesStays) {
    // One entry without a record is enough to keep the folder and the folder's own record. What
    // becomes of known.txt is not checked.
    const auto unknown = syncedDirectory("unknown", 1);
    synced("unknown/known.txt", "k", 2);
    m_folder.writeFile("unknown/stranger.txt", "s");
    EXPECT_FALSE(removePredecessorFromFilesystem(m_folder.root(), unknown, m_journal));
    EXPECT_TRUE(exists("unknown/stranger.txt"));
    EXPECT_TRUE(m_journal->get_file_record(unknown.path));

    // Hidden names never sync: the user's file stays, and so does its folder with its record.
    const auto hidden = syncedDirectory("hidden", 3);
    synced("hidden/known.txt", "k", 4);
    m_folder.writeFile("hidden/.notes", "mine");
    EXPECT_FALSE(removePredecessorFromFilesystem(m_folder.root(), hidden, m_journal));
    EXPECT_EQ(cxtest::readFile((m_folder / "hidden/.notes").native()), "mine");
    EXPECT_TRUE(m_journal->get_file_record(hidden.path));

    // Everything below has a record, at both levels, so the whole tree goes and no record under
    // "clean" remains.
    const auto clean = syncedDirectory("clean", 5);
    synced("clean/a.txt", "a", 6);
    syncedDirectory("clean/sub", 7);
    synced("clean/sub/b.txt", "b", 8);
    EXPECT_TRUE(removePredecessorFromFilesystem(m_folder.root(), clean, m_journal));
    EXPECT_FALSE(exists("clean"));
    EXPECT_TRUE(m_journal->get_file_records_below_path(cxfs::RelativePath("clean")).empty());
}

TEST_P(FilesystemHelperTest, ConflictRenameTakesTheFirstFreeCounterSkippingItsOwn) {
    m_folder.writeFile("report.pdf", "r");
    auto renamed = renameConflictedFile(cxfs::FileInfo::fromPath(m_folder / "report.pdf"));
    EXPECT_EQ(renamed.path, m_folder / "report_conflict.pdf");

    // The file now holds the bare suffix itself. Its own counter 0 is skipped and the base name is
    // taken without the old suffix, so the result is "report_conflict(1).pdf" and not a doubled
    // suffix.
    renamed = renameConflictedFile(renamed);
    EXPECT_EQ(renamed.path, m_folder / "report_conflict(1).pdf");

    m_folder.writeFile("report_conflict.pdf", "taken");
    m_folder.writeFile("report_conflict(2).pdf", "taken");
    // Moving the file to 3 frees 1, while 0 and 2 are taken. The search starts from 0 again and
    // not from the file's own counter, so it ends at 1.
    cxfs::rename(renamed.path, m_folder / "report_conflict(3).pdf");
    renamed = renameConflictedFile(cxfs::FileInfo::fromPath(m_folder / "report_conflict(3).pdf"));
    EXPECT_EQ(renamed.path, m_folder / "report_conflict(1).pdf");
    EXPECT_EQ(cxtest::readFile((m_folder / "report_conflict(2).pdf").native()), "taken");
}

TEST_P(FilesystemHelperTest, ConflictRenameNeverReplacesAndStopsAfterAHundred) {
    m_folder.writeFile("report_conflict.pdf", "0");
    // Together with the bare name, counters 1 to 99 fill all hundred candidates, 0 to 99.
    for (int i = 1; i < 100; ++i) {
        m_folder.writeFile(fmt::format("report_conflict({}).pdf", i), std::to_string(i));
    }
    // A dangling link also takes a name.
    std::filesystem::remove((m_folder / "report_conflict(50).pdf").native());
    // A check that follows links would see no file here and regard 50 as free; the rename would
    // then replace the link instead of failing.
    std::filesystem::create_symlink("nowhere", (m_folder / "report_conflict(50).pdf").native());
    m_folder.writeFile("report.pdf", "mine");
    EXPECT_CX_THROW(renameConflictedFile(cxfs::FileInfo::fromPath(m_folder / "report.pdf")),
                    CxSyncException, 36,
                    fmt::format("Conflict file rename limit has been reached for path '{}'",
                                (m_folder / "report.pdf").utf8()));
    EXPECT_EQ(cxtest::readFile((m_folder / "report.pdf").native()), "mine");
    // A sample of the taken names, to show that the failed attempt overwrote nothing there.
    EXPECT_EQ(cxtest::readFile((m_folder / "report_conflict(7).pdf").native()), "7");
}

// Reads the attribute back through a handle of its own, so the checks don't depend on the helpers
// being tested.
cxfs::VexoAttr attributeOf(const cxfs::AbsolutePath& path) {
    const auto handle = cxfs::FileHandle::createHandle(path, cxfs::AccessFlag::Read,
                                                       cxfs::CreationFlag::OpenExisting,
                                                       cxfs::ExtraFlag::AllowDirectory);
    return cxfs::getVexoAttr(handle);
}

TEST_P(FilesystemHelperTest, AttributesTakeTheFilesOwnSizeUntilOneIsValid) {
    m_folder.writeFile("f", "12345");
    const auto vexo = cxfs::VexoID(lockerId(), nodeId(1));
    // No valid attribute exists yet, so the size passed in, 999, is ignored in favour of the
    // file's real 5 bytes.
    updateVexoAttributes(cxfs::FileInfo::fromPath(m_folder / "f"), vexo, cxfs::PinState::Pinned,
                         FileSize(999), 1600000000);
    auto attr = attributeOf(m_folder / "f");
    EXPECT_EQ(attr.fileSize, FileSize(5));
    EXPECT_EQ(attr.pinState, cxfs::PinState::Pinned);
    EXPECT_EQ(attr.vexoId, vexo);
    EXPECT_EQ(cxfs::FileInfo::fromPath(m_folder / "f").modTime, 1600000000);

    // The attribute written above is valid now, and this time 999 is stored, although the file
    // still has 5 bytes.
    updateVexoAttributes(cxfs::FileInfo::fromPath(m_folder / "f"), vexo, cxfs::PinState::Unpinned,
                         FileSize(999), std::nullopt);
    attr = attributeOf(m_folder / "f");
    EXPECT_EQ(attr.fileSize, FileSize(999));
    EXPECT_EQ(attr.pinState, cxfs::PinState::Unpinned);
}

TEST_P(FilesystemHelperTest, IdentityUpdateSetsTheTimeOfFilesOnly) {
    m_folder.makeDirectory("d");
    // A known time, different from the one passed below, so that an unwanted change would show.
    cxfs::setModificationTime(m_folder / "d", 1500000000);
    updateVexoID(cxfs::FileInfo::fromPath(m_folder / "d"), cxfs::VexoID(lockerId(), nodeId(1)),
                 1600000000);
    EXPECT_EQ(cxfs::FileInfo::fromPath(m_folder / "d").modTime, 1500000000);
    EXPECT_EQ(cxfs::FileInfo::fromPath(m_folder / "d").vexoId, cxfs::VexoID(lockerId(), nodeId(1)));
    // Unlike the identity update, this call does set the time of a folder: it moves from
    // 1500000000 to 1600000000.
    updateVexoAttributes(cxfs::FileInfo::fromPath(m_folder / "d"),
                         cxfs::VexoID(lockerId(), nodeId(1)), cxfs::PinState::Pinned, FileSize(0),
                         1600000000);
    EXPECT_EQ(cxfs::FileInfo::fromPath(m_folder / "d").modTime, 1600000000);
}

TEST_P(FilesystemHelperTest, AttributeFromRecordReportsAMissingRecord) {
    const auto record = synced("tracked", "t", 1);
    m_folder.writeFile("untracked", "u");
    // An empty result means success; a failure is returned as a value and not thrown.
    EXPECT_FALSE(updateVexoAttributeFromRecord(
        m_folder.root(), lockerId(), cxfs::FileInfo::fromPath(m_folder / "tracked"), m_journal));
    const auto error = updateVexoAttributeFromRecord(
        m_folder.root(), lockerId(), cxfs::FileInfo::fromPath(m_folder / "untracked"), m_journal);
    ASSERT_TRUE(error);
    // The message shows the same code split before its last five digits: 400093 becomes
    // "04-00093".
    EXPECT_EQ(error->code, 400093);
    EXPECT_EQ(error->message,
              "Error 04-00093: Could not update vexo attributes of 'untracked', because of 'file "
              "record not found'");
}

// Runs every FilesystemHelperTest on both volume types, so a helper has to behave the same on a
// plain folder and through the mounted locker.
INSTANTIATE_TEST_SUITE_P(Volumes, FilesystemHelperTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

}  // namespace
}  // namespace cxsync::test
