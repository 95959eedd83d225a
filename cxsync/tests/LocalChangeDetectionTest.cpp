// Per-entry change detection over a real folder and a real mounted locker: each row puts the
// disk, the attribute and the journal into one state, runs a whole local scan and looks at the
// tasks, the content reads, and the attribute and time the entry is left with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LocalDiscoveryFixture.h"

namespace cxsync::test {
namespace {

namespace fs = std::filesystem;

std::string node(int n) {
    return nodeId(n).toString();
}
std::string cloud(int n) {
    return cloudId(n).toString();
}
// Begins with a space so that a row can append it straight to a task's text: "add c.txt" +
// reusing(1) expects the add to name both the cloud id and the node id numbered 1.
std::string reusing(int n) {
    return " reusing " + cloud(n) + " of " + node(n);
}

// What an entry is left with after the run.
struct Afterwards {
    std::string path;
    std::optional<int> node;            // the node its attribute names (none: no identity)
    // Unset here, as for `offloaded`, skips the check, whereas an unset `node` demands an
    // attribute that names no node.
    std::optional<std::int64_t> mtime;  // its modification time
    std::optional<bool> offloaded;      // its attribute's offloaded flag
};

// Rows fill this by position, so the order of the fields matters. `vanishOnHash` comes last with a
// default, which lets most rows stop after `afterwards`.
struct DetectionCase {
    std::string name;
    std::function<void(LocalDiscoveryFixture&)> arrange;
    std::vector<std::string> tasks;  // as describe() writes them, in any order
    bool complete = true;
    // Compared exactly, so 0 also proves that the scan decided without reading content.
    int hashes = 0;
    std::vector<Afterwards> afterwards;
    // Content reads that remove the file first (a file that vanishes before it is hashed).
    bool vanishOnHash = false;
};

// Found by GoogleTest through the type's namespace; without it a failing row would be printed as
// raw bytes.
void PrintTo(const DetectionCase& c, std::ostream* os) {
    *os << c.name;
}

const std::int64_t kTime1 = LocalDiscoveryFixture::syncedTime(1);

// The first row is the baseline: a synced file left alone gives no task and no hash. The others
// mostly start from the same synced state and disturb one aspect of it.
std::vector<DetectionCase> detectionCases() {
    return {
        {"Unchanged",
         [](auto& f) { f.syncFile("a.txt", 1); },
         {},
         true,
         0,
         {{"a.txt", 1, kTime1, false}}},
        {"TouchOnly",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             // The moved time costs one content read, which finds the same bytes. No task follows,
             // and the entry must end at kTime1 again, not at kTime1 + 500.
             cxfs::setModificationTime(f.folder() / "a.txt", kTime1 + 500);
         },
         {},
         true,
         1,
         {{"a.txt", 1, kTime1, false}}},
        {"NewContent",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             // With the length equal, size cannot reveal the edit; the one expected hash has to.
             f.folder().writeFile("a.txt", contentOf(2));  // same length, other bytes
         },
         {"modify a.txt from a.txt"},
         true,
         1,
         {}},
        {"ForeignNodeSameContent",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             // The attribute now names node 7 while the journal still holds node 1 for this path.
             // With unchanged content the journal wins, and the attribute must name node 1
             // afterwards.
             f.setAttribute("a.txt", {}, cxfs::VexoID(lockerId(), nodeId(7)), f.info("a.txt").size);
         },
         {},
         true,
         1,
         {{"a.txt", 1, kTime1, false}}},
        {"MissingAttributeSameContentNewLocalId",
         [](auto& f) {
             auto record = f.syncFile("a.txt", 1);
             ::removexattr((f.folder() / "a.txt").native().c_str(),
                           std::string(cxfs::kVexoAttributeName).c_str());
             // Gives the journal a local id the file does not have. The inode comparison at the
             // end of the test passes only if the scan has written the real one back to the
             // record.
             record.inode = LocalFileId(record.inode.get() + 7777);
             f.journalPtr()->set_file_record(record);
         },
         {},
         true,
         1,
         {{"a.txt", 1, kTime1, false}}},
        {"Move",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             // A rename keeps the inode and the extended attributes, so b.txt still carries the
             // identity of a.txt. One modify is expected, not a remove and an add.
             fs::rename((f.folder() / "a.txt").native(), (f.folder() / "b.txt").native());
         },
         {"modify b.txt from a.txt" + reusing(1)},
         true,
         1,
         {}},
        {"CopyNamingTheSourceNode",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             f.folder().writeFile("c.txt", contentOf(1));
             // The source still exists, so this is an add and not a move, but the named node lets
             // the task reuse what is already stored for it.
             f.setAttribute("c.txt", {}, cxfs::VexoID(lockerId(), nodeId(1)), f.info("c.txt").size);
         },
         {"add c.txt" + reusing(1)},
         true,
         1,
         {{"a.txt", 1, kTime1, false}}},
        {"CopyWithTheSourcesAttributeBytes",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             fs::copy_file((f.folder() / "a.txt").native(), (f.folder() / "c.txt").native());
             const auto attr = f.attribute("a.txt");  // its local id is the source's
             const auto handle = cxfs::FileHandle::createHandle(
                 f.folder() / "c.txt", cxfs::AccessFlag::Read | cxfs::AccessFlag::WriteAttributes,
                 cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
             // Written unaltered, so the local id inside does not belong to c.txt. Unlike in the
             // row above, the add must not reuse node 1.
             cxfs::setVexoAttr(handle, attr);
         },
         {"add c.txt"},
         true,
         1,
         {}},
        {"FolderMove",
         [](auto& f) {
             f.syncDirectory("d", 1);
             f.syncFile("d/inner.txt", 2);
             // The folder alone gets a task: inner.txt is neither reported nor hashed, and the run
             // counts as incomplete.
             fs::rename((f.folder() / "d").native(), (f.folder() / "e").native());
         },
         {"modify e from d"},
         false,
         0,
         {}},
        {"AnotherLockersAttribute",
         [](auto& f) {
             f.folder().writeFile("x.txt", contentOf(3));
             // Node 3 belongs to a different locker here, so the expected add has no reusing part.
             f.setAttribute("x.txt", {}, cxfs::VexoID(otherLocker(), nodeId(3)),
                            f.info("x.txt").size);
         },
         {"add x.txt"},
         true,
         1,
         {}},
        {"FolderTurnedIntoFile",
         [](auto& f) {
             f.syncDirectory("d", 1);
             // The folder must go before a file can take its name. This run reports just the
             // removal and is incomplete; the file is hashed once, yet no add for it is expected.
             fs::remove((f.folder() / "d").native());
             f.folder().writeFile("d", "now a file");
         },
         {"remove d"},
         false,
         1,
         {}},
        {"OrphanPlaceholder",
         [](auto& f) {
             // An empty file whose attribute claims 500 bytes, with no record made for it. The
             // scan must strip both the node and the offloaded flag, give no task and report
             // itself incomplete.
             f.folder().writeFile("p.txt", "");
             f.setAttribute("p.txt", cxfs::VexoFileFlag::Offloaded,
                            cxfs::VexoID(lockerId(), nodeId(9)), cxfs::TypeFileSize(500),
                            cxfs::PinState::Unpinned);
         },
         {},
         false,
         0,
         {{"p.txt", std::nullopt, std::nullopt, false}}},
        {"PlaceholderInStep",
         [](auto& f) { f.syncPlaceholder("p.txt", 5, 500); },
         {},
         true,
         0,
         {{"p.txt", 5, LocalDiscoveryFixture::syncedTime(5), true}}},
        {"PlaceholderTouchOnly",
         [](auto& f) {
             f.syncPlaceholder("p.txt", 5, 500);
             // In contrast to TouchOnly no content is read, and the time still has to return to
             // the synced one.
             cxfs::setModificationTime(f.folder() / "p.txt", kTime1 + 900);
         },
         {},
         true,
         0,
         {{"p.txt", 5, LocalDiscoveryFixture::syncedTime(5), true}}},
        {"PlaceholderNamingAnotherNode",
         [](auto& f) {
             f.syncPlaceholder("p.txt", 5, 500);
             f.syncFile("q.txt", 6);
             // Node 6 is the one q.txt was synced as. The placeholder is expected to change in
             // place, taking over that node's content without a hash.
             f.setAttribute("p.txt", cxfs::VexoFileFlag::Offloaded,
                            cxfs::VexoID(lockerId(), nodeId(6)), cxfs::TypeFileSize(700),
                            cxfs::PinState::Unpinned);
         },
         {"modify p.txt from p.txt" + reusing(6)},
         true,
         0,
         {}},
        {"KnownFileVanishesBeforeHashing",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             // The new time is what makes the scan hash the file. Left as synced, it would need no
             // read, as in the first row, and the removal hooked to hashing would not happen.
             cxfs::setModificationTime(f.folder() / "a.txt", kTime1 + 500);
         },
         {"remove a.txt"},
         true,
         1,
         {},
         true},
        {"NewFileVanishesBeforeHashing",
         [](auto& f) { f.folder().writeFile("n.txt", "new"); },
         {},
         true,
         1,
         {},
         true},
        {"HiddenFileWithRecord",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             fs::rename((f.folder() / "a.txt").native(), (f.folder() / ".a.txt").native());
             // Fetched before the deletion, because this copy is what goes back under the hidden
             // path. The file and its record then agree on the path, and the scan must still
             // report a removal.
             auto record = f.journalPtr()->get_file_record(cxfs::RelativePath("a.txt"));
             f.journalPtr()->delete_file_record(cxfs::RelativePath("a.txt"), false);
             record->path = cxfs::RelativePath(".a.txt");
             f.journalPtr()->set_file_record(*record);
         },
         {"remove .a.txt"},
         true,
         0,
         {}},
        {"SymbolicLinkWithRecord",
         [](auto& f) {
             f.syncFile("a.txt", 1);
             fs::remove((f.folder() / "a.txt").native());
             // The link's target is never created. The recorded path now holds something other
             // than a regular file, which counts as removed without a read.
             fs::create_symlink("elsewhere", (f.folder() / "a.txt").native());
         },
         {"remove a.txt"},
         true,
         0,
         {}},
        {"NewFolderWithContent",
         [](auto& f) {
             // Two files yield four adds, one per folder and file, but two hashes, as folders have
             // no content to read.
             f.folder().writeFile("n/one.txt", "1");
             f.folder().writeFile("n/deeper/two.txt", "2");
         },
         {"add n", "add n/deeper", "add n/deeper/two.txt", "add n/one.txt"},
         true,
         2,
         {}},
    };
}

// Each row runs once per volume, with a fixture of its own.
class LocalChangeDetectionTest
    : public ::testing::TestWithParam<std::tuple<Volume, DetectionCase>> {};

TEST_P(LocalChangeDetectionTest, GivesTheTaskAndLeavesTheEntryInStep) {
    const auto& c = std::get<1>(GetParam());
    LocalDiscoveryFixture fixture(std::get<0>(GetParam()));
    c.arrange(fixture);

    LocalDiscoverySeams seams;
    if (c.vanishOnHash) {
        // Deletes the file at the last moment, after the scan has chosen to read it, and then
        // hashes the missing path. The attempt still counts: both rows using this expect one hash.
        seams.hashContent = [](const cxfs::AbsolutePath& path) {
            fs::remove(path.native());
            return cxfs::calculateSha1(path);
        };
    }
    const auto [tasks, pinStatePaths, complete] = fixture.discover({}, seams);

    // Sorting both sides makes order irrelevant, while a missing, extra or repeated task still
    // fails.
    EXPECT_EQ(sorted(describeAll(tasks)), sorted(c.tasks));
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(fixture.hashes(), c.hashes);
    for (const auto& after : c.afterwards) {
        SCOPED_TRACE(after.path);
        const auto attr = fixture.attribute(after.path);
        const auto info = fixture.info(after.path);
        // Ties the attribute to this very file, so one carried over from another file would not
        // pass.
        EXPECT_TRUE(attr.isValid(info.localId));
        if (after.node) {
            ASSERT_TRUE(attr.vexoId.has_value());
            EXPECT_EQ(*attr.vexoId, cxfs::VexoID(lockerId(), nodeId(*after.node)));
        } else {
            EXPECT_FALSE(attr.vexoId.has_value());
        }
        if (after.mtime) {
            EXPECT_EQ(info.modTime, *after.mtime);
        }
        if (after.offloaded) {
            EXPECT_EQ(attr.flags.has(cxfs::VexoFileFlag::Offloaded), *after.offloaded);
        }
        // Looked up by path and skipped if there is no record, since an entry may rightly be left
        // without one.
        if (const auto record =
                fixture.journalPtr()->get_file_record(cxfs::RelativePath(after.path))) {
            EXPECT_EQ(record->inode, info.localId);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, LocalChangeDetectionTest,
                         ::testing::Combine(::testing::Values(Volume::Ext4, Volume::Mounted),
                                            ::testing::ValuesIn(detectionCases())),
                         [](const auto& info) {
                             // Gives names such as Ext4_TouchOnly. GoogleTest needs them unique
                             // and made of letters, digits and underscores, so row names must keep
                             // to that too.
                             return (std::get<0>(info.param) == Volume::Ext4 ? "Ext4_"
                                                                             : "Mounted_") +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace cxsync::test
