/*
 * Runs a table of local changes made in a locker without write permission and checks how each is
 * undone or refused. A case's set-up changes a fresh scene on disk and returns the task that
 * describes the change. The handler then gets the locker root, that task and the delayed journal.
 * Its boolean result, or the error code it throws, is turned into text and compared, followed by
 * the exact folder listing and, for some cases, a closer look at the record and the item's
 * attributes. The whole table runs once per volume kind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LocalDiscoveryFixture.h"
#include "cxfs/FilesystemException.h"
#include "support/FolderListing.h"
#include "sync/CxSyncException.h"
#include "sync/handle_missing_write_permission/HandleMissingWritePermission.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/offload/OffloadHelper.h"

namespace cxsync::test {
namespace {

namespace fs = std::filesystem;

// One locker folder with entries as the last sync left them, and the delayed journal the
// scheduler hands over.
struct Scene {
    // The delayed journal is opened on the path of the fixture's own journal, so the handler works
    // on the records that the set-up stored through the fixture.
    explicit Scene(Volume volume)
        : fixture(volume),
          journal(std::make_shared<journal::DelayedJournal>(fixture.journalPtr()->path(),
                                                            lockerId())) {}

    const cxfs::AbsolutePath& root() { return fixture.folder().root(); }
    cxfs::AbsolutePath at(const std::string& relative) { return fixture.folder() / relative; }

    // Puts only a placeholder on disk; no line here adds its record to the journal. A case that
    // wants the item known to the journal has to use the fixture's sync functions instead.
    journal::FileRecord placeholder(const std::string& relative, int n) {
        auto record = fileRecord(relative, n);
        createOffloadFile(fixture.folder().root(), at(relative), lockerId(), record,
                          cxfs::PinState::Unspecified);
        return record;
    }
    // A rename keeps the inode and the extended attributes, so the item at the new name still
    // carries the identity that sync gave it.
    void rename(const std::string& from, const std::string& to) {
        fs::rename(at(from).native(), at(to).native());
    }
    void remove(const std::string& relative) { fs::remove_all(at(relative).native()); }

    // The item is read from disk while the task is built, so it has to exist at this moment. The
    // same holds for modify.
    LocalTaskVariant add(const std::string& relative) {
        return AddLocalTask::create(lockerId(), root(), cxfs::FileInfo::fromPath(at(relative)),
                                    std::nullopt, std::nullopt);
    }
    LocalTaskVariant modify(const std::string& relative, const journal::FileRecord& predecessor) {
        return ModifyLocalTask::create(lockerId(), root(), cxfs::FileInfo::fromPath(at(relative)),
                                       std::nullopt, predecessor, std::nullopt);
    }
    // Needs the record alone, so it can be called after the item is gone or has been replaced.
    LocalTaskVariant removal(const journal::FileRecord& predecessor) {
        return RemoveLocalTask::create(lockerId(), predecessor);
    }

    // Must stay declared before the journal: members are initialised in declaration order, and the
    // journal's initialiser asks the fixture for its path.
    LocalDiscoveryFixture fixture;
    std::shared_ptr<journal::DelayedJournal> journal;
};

struct Case {
    std::string name;
    // Changes the scene and returns the task for the change. It runs outside the try block of the
    // test, so an exception thrown here is never taken for the handler's outcome.
    std::function<LocalTaskVariant(Scene&)> setUp;
    std::string outcome;  // "true", "false" or "110"
    // Compared as a vector, so both the entries and their order have to match.
    std::vector<std::string> listing;
    // Left empty when outcome and listing say enough; the test looks for that before calling it.
    std::function<void(Scene&)> check = {};
};

// The item at the path is the record's, re-attached to it.
void expectAttached(Scene& scene, const std::string& relative, int n) {
    const auto info = cxfs::FileInfo::fromPath(scene.at(relative));
    const auto record = scene.journal->get_file_record(cxfs::RelativePath(relative));
    // A fatal assertion in a helper leaves only the helper. It keeps the lines below from reading
    // an empty record, but the calling case goes on.
    ASSERT_TRUE(record) << relative;
    EXPECT_EQ(record->inode, info.localId) << relative;
    ASSERT_TRUE(info.vexoId) << relative;
    EXPECT_EQ(*info.vexoId, recordVexoId(*record, lockerId())) << relative;
    EXPECT_EQ(record->node_id, nodeId(n)) << relative;
    // A placeholder has no content of its own to compare, so its stored size, its time and its pin
    // state must match the record instead. An item with content skips this.
    if (info.isOffloaded()) {
        EXPECT_EQ(info.size, record->file_size) << relative;
        EXPECT_EQ(info.modTime, record->mod_time) << relative;
        EXPECT_EQ(info.pinState, cxfs::PinState::Unspecified) << relative;
    }
}

const std::vector<Case> kCases = {
    {"NewRegularFileIsRefusedAndKept",
     [](Scene& s) {
         s.fixture.folder().writeFile("new.txt", "mine");
         return s.add("new.txt");
     },
     "110",
     {"new.txt file"}},
    {"NewPlaceholderIsDropped",
     [](Scene& s) {
         // Node 5 has a placeholder but no journal record. Unlike the new regular file above, it
         // holds no content a user could lose, so the expected end is an empty folder and no
         // error.
         s.placeholder("new.txt", 5);
         return s.add("new.txt");
     },
     "false",
     {}},
    {"DeletedFileComesBackAsPlaceholder",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         s.remove("a.txt");
         return s.removal(record);
     },
     "true",
     {"a.txt placeholder"},
     [](Scene& s) { expectAttached(s, "a.txt", 1); }},
    {"DeletedFolderComesBackWithItsSubtree",
     [](Scene& s) {
         const auto record = s.fixture.syncDirectory("d", 1);
         s.fixture.syncFile("d/a.txt", 2);
         s.fixture.syncDirectory("d/sub", 3);
         s.fixture.syncFile("d/sub/b.txt", 4);
         // A sibling whose name merely begins with "d". It must stay a plain file: picking the
         // subtree by the bare prefix "d" would catch it too. In the listing it stands before
         // "d/a.txt" because '-' (0x2D) sorts before '/' (0x2F).
         s.fixture.syncFile("d-e.txt", 5);
         s.remove("d");
         return s.removal(record);
     },
     "true",
     {"d dir", "d-e.txt file", "d/a.txt placeholder", "d/sub dir", "d/sub/b.txt placeholder"},
     [](Scene& s) {
         expectAttached(s, "d", 1);
         expectAttached(s, "d/a.txt", 2);
         expectAttached(s, "d/sub", 3);
         expectAttached(s, "d/sub/b.txt", 4);
     }},
    {"DeletedFileReplacedByAFolderIsMovedAside",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("f.txt", 1);
         s.remove("f.txt");
         // The name is taken again, now by a directory. The deleted file can only return after the
         // directory has gone to the conflict name.
         s.fixture.folder().makeDirectory("f.txt");
         return s.removal(record);
     },
     "false",
     {"f.txt placeholder", "f_conflict.txt dir"},
     [](Scene& s) { expectAttached(s, "f.txt", 1); }},
    {"DeletedFileReplacedByAnotherNodesPlaceholderIsMovedAside",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("f.txt", 1);
         s.remove("f.txt");
         // Same path but node 7, while the removal is about node 1. The identity decides, not the
         // name, so this placeholder counts as a stranger and is moved aside.
         s.placeholder("f.txt", 7);
         return s.removal(record);
     },
     "false",
     {"f.txt placeholder", "f_conflict.txt placeholder"},
     [](Scene& s) { expectAttached(s, "f.txt", 1); }},
    {"DeletedFileReplacedByTheSameContentIsReattached",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("f.txt", 1);
         s.remove("f.txt");
         // A new file with the recorded bytes. It is kept as it is, with content, and the record
         // has to take over its inode; no placeholder is made.
         s.fixture.folder().writeFile("f.txt", contentOf(1));
         return s.removal(record);
     },
     "true",
     {"f.txt file"},
     [](Scene& s) {
         EXPECT_EQ(s.journal->get_file_record(cxfs::RelativePath("f.txt"))->inode,
                   cxfs::FileInfo::fromPath(s.at("f.txt")).localId);
     }},
    {"DeletedFileReplacedByOtherContentIsRefused",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("f.txt", 1);
         s.remove("f.txt");
         // Here the bytes differ from the record, so neither re-attaching nor replacing the file
         // would be right, and the task is refused with the file left in place.
         s.fixture.folder().writeFile("f.txt", "something else");
         return s.removal(record);
     },
     "110",
     {"f.txt file"}},
    {"RenamedFileIsMovedBack",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         s.rename("a.txt", "b.txt");
         return s.modify("b.txt", record);
     },
     "false",
     {"a.txt file"}},
    {"RenamedFileWhoseOldNameHoldsItsContentLosesThePlaceholderAtTheNewName",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         // Node 1 again, this time as a placeholder at the new name, while the old name gets the
         // real bytes below. Dropping the placeholder loses nothing, which is why this ends
         // without an error.
         s.placeholder("b.txt", 1);
         s.remove("a.txt");
         s.fixture.folder().writeFile("a.txt", contentOf(1));
         return s.modify("b.txt", record);
     },
     "false",
     {"a.txt file"},
     [](Scene& s) {
         EXPECT_EQ(s.journal->get_file_record(cxfs::RelativePath("a.txt"))->inode,
                   cxfs::FileInfo::fromPath(s.at("a.txt")).localId);
     }},
    {"RenamedFileWhoseOldNameHoldsItsContentAndANewFileIsRefused",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         s.rename("a.txt", "b.txt");
         // The counterpart of the case above: now both names hold a file with content. Neither may
         // be deleted, so both stay and the task is refused.
         s.fixture.folder().writeFile("a.txt", contentOf(1));
         return s.modify("b.txt", record);
     },
     "110",
     {"a.txt file", "b.txt file"}},
    {"RenamedFileWithAnotherIdentityAtTheNewNameIsRefusedAfterTheRestore",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         s.rename("a.txt", "b.txt");
         // Gives the renamed file the identity of node 8; the path "x" serves only to build that
         // record. The file can no longer be moved back as node 1, so "a.txt" returns as a
         // placeholder before the refusal.
         s.fixture.setAttribute("b.txt", {}, recordVexoId(fileRecord("x", 8), lockerId()),
                                FileSize(contentOf(1).size()));
         return s.modify("b.txt", record);
     },
     "110",
     {"a.txt placeholder", "b.txt file"}},
    {"ChangedContentIsRefusedAndKept",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         s.fixture.folder().writeFile("a.txt", "edited");
         return s.modify("a.txt", record);
     },
     "110",
     {"a.txt file"},
     [](Scene& s) { EXPECT_EQ(cxtest::readFile(s.at("a.txt").native()), "edited"); }},
    {"ALinkAtTheOldPlaceIsMovedAsideNotDeleted",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         s.rename("a.txt", "b.txt");
         // The target does not exist, so a check that follows the link would report the old place
         // as free. The link itself has to be noticed and kept, target text included.
         fs::create_symlink("elsewhere", s.at("a.txt").native());
         return s.modify("b.txt", record);
     },
     "false",
     {"a.txt file", "a_conflict.txt link"},
     [](Scene& s) { EXPECT_EQ(fs::read_symlink(s.at("a_conflict.txt").native()), "elsewhere"); }},
    {"APipeAtTheNewPlaceIsMovedAsideNotDeleted",
     [](Scene& s) {
         const auto record = s.fixture.syncFile("a.txt", 1);
         s.rename("a.txt", "b.txt");
         // Built while "b.txt" is still the renamed file. The path is swapped afterwards, so the
         // handler meets something other than what the task describes.
         auto task = s.modify("b.txt", record);
         s.remove("b.txt");
         if (::mkfifo(s.at("b.txt").utf8().c_str(), 0600) != 0) {
             // Thrown because the fatal gtest assertions cannot be used in a function that returns
             // a value.
             throw std::runtime_error("mkfifo failed");
         }
         return task;
     },
     "true",
     {"a.txt placeholder", "b_conflict.txt other"},
     [](Scene& s) { expectAttached(s, "a.txt", 1); }},
};

class MissingWritePermissionTest : public ::testing::TestWithParam<Volume> {};

TEST_P(MissingWritePermissionTest, Table) {
    for (const auto& c : kCases) {
        // Names the case in a failure message; the assertions below are shared by the whole table.
        SCOPED_TRACE(c.name);
        // A new scene per case, so no file or record leaks from one case into the next.
        Scene scene(GetParam());
        const auto task = c.setUp(scene);
        std::string outcome;
        try {
            outcome =
                handleMissingWritePermission(scene.root(), task, scene.journal) ? "true" : "false";
        } catch (const CxSyncException& e) {
            // A code other than 110 is turned into text as well and then fails the comparison
            // below, which shows the unexpected number.
            outcome = std::to_string(e.errorType());
            if (e.errorType() == 110) {
                // Searches for the sentence instead of comparing the whole text, so what() may
                // carry more around it. The task's own text has to be part of it.
                EXPECT_NE(
                    std::string(e.what()).find("Could not add task '" + toString(task) +
                                               "' to locker, because write rights are missing."),
                    std::string::npos);
            }
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(listLocker(scene.root()), c.listing);
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.check) {
            c.check(scene);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, MissingWritePermissionTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

}  // namespace
}  // namespace cxsync::test
