// The shared state of a local scan: what the workers report, in whatever order they report it,
// and what the run hands over at the end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LocalDiscoveryFixture.h"
#include "support/ExpectThrow.h"
#include "sync/CxSyncException.h"
#include "sync/discovery/local/DetectLocalChangesState.h"

namespace cxsync::test {
namespace {

// Worker reports are played by hand into a DetectLocalChangesState, one after another on a single
// thread, and what extractResult then hands over is compared with the short lines of describeAll.
// The tables store each report as a function, so the same two reports can run in either order.
// Further tests look at when removals are held back, which entries are queued for scanning, how a
// node claimed twice is refused and which pin states are collected. File infos are made up in
// memory, so a path need not exist on disk to be reported.
cxfs::FileInfo fileAt(const cxfs::AbsolutePath& root, const std::string& relative,
                      bool directory = false) {
    cxfs::FileInfo info;
    info.path = root / cxfs::RelativePath(relative);
    info.type = directory ? cxfs::FileType::Directory : cxfs::FileType::File;
    info.size = cxfs::TypeFileSize(directory ? 0 : 42);
    // Every entry built here gets the same local id, so no result can depend on telling entries
    // apart by it; path and node do that.
    info.localId = cxfs::TypeLocalFileID(4242);
    return info;
}

class LocalChangeStateTest : public ::testing::Test {
protected:
    LocalChangeStateTest()
        : m_state(std::make_shared<DetectLocalChangesState>(
              m_folder.root(), m_folder.openJournal(lockerId()), std::set<cxfs::RelativePath>{},
              [](const cxfs::AbsolutePath& path) { return cxfs::calculateSha1(path); })) {}

    cxfs::FileInfo fileAt(const std::string& relative, bool directory = false) const {
        return test::fileAt(m_folder.root(), relative, directory);
    }

    // Must stay declared before m_state, whose initializer takes the root and the journal from it:
    // members are built in the order of their declaration.
    LockerFolder m_folder{Volume::Ext4};
    DetectLocalChangesStatePtr m_state;
};

// One report of a worker.
using Report = std::function<void(const DetectLocalChangesStatePtr&)>;

struct ArrivalCase {
    std::string name;
    std::vector<Report> reports;
    std::vector<std::string> tasks;  // in result order
    bool complete = true;
};
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.name;
}

class ArrivalOrderTest : public LocalChangeStateTest,
                         public ::testing::WithParamInterface<ArrivalCase> {};

// A modification of node n found at `path`, recorded at `recordPath`, reusing node n's object.
Report modify(const std::string& path, const std::string& recordPath, int n, bool dir = false) {
    return [=](const DetectLocalChangesStatePtr& state) {
        auto record = dir ? directoryRecord(recordPath, n) : fileRecord(recordPath, n);
        // The checksum is sha1(50 + n), so sha1(51) for node 1, and a folder carries none. The
        // UploadInfo names both the cloud object and node n as its source, which describe() prints
        // as "reusing ... of ...".
        state->changeDetected(
            ModifyLocalTask::create(lockerId(), state->root, fileAt(state->root, path, dir),
                                    dir ? std::nullopt : std::optional(sha1(50 + n)), record,
                                    UploadInfo(cloudId(n), cxfs::VexoID(lockerId(), nodeId(n)))));
    };
}
Report remove(const std::string& path, int n) {
    return [=](const DetectLocalChangesStatePtr& state) {
        removeDetected(fileRecord(path, n), state);
    };
}
// A deferral without any file info, so the state cannot tell which node it concerns. In the
// extraction matrix this alone holds the removals back.
Report ignoreUnknown() {
    return [](const DetectLocalChangesStatePtr& state) { state->ignoreChange(std::nullopt); };
}
// A deferral whose file info names a node. With lockerId() that node's tasks must disappear; with
// another locker's id the same n is a different node, and the tasks of this locker's node n must
// stay.
Report ignoreNode(const std::string& path, const cxuuid::LockerID& locker, int n) {
    return [=](const DetectLocalChangesStatePtr& state) {
        auto info = fileAt(state->root, path);
        info.vexoId = cxfs::VexoID(locker, nodeId(n));
        state->ignoreChange(info);
    };
}

std::string reusedFrom(int n) {
    return " reusing " + cloudId(n).toString() + " of " + nodeId(n).toString();
}

TEST_P(ArrivalOrderTest, KeepsOneTaskPerNode) {
    for (const auto& report : GetParam().reports) {
        report(m_state);
    }
    const auto [tasks, pinStatePaths, complete] = m_state->extractResult();
    EXPECT_EQ(describeAll(tasks), GetParam().tasks);
    EXPECT_EQ(complete, GetParam().complete);
}

// Two modifications of one node cannot both stay. The one at the record's own path wins in either
// order; if neither is there, the first reported wins. The other becomes an addition that still
// reuses the cloud object: with record path "a", reports for "b" then "c" give "modify b" and "add
// c", the reverse order "modify c" and "add b". A removal gives way to a modification of its node.
// In the first ignored-node case nodes 1 and 3 lose their tasks, and with no modification left the
// removal of "x" goes out.
INSTANTIATE_TEST_SUITE_P(
    Reports, ArrivalOrderTest,
    ::testing::Values(ArrivalCase{"MoveRemovalFirst",
                                  {remove("a", 1), modify("b", "a", 1)},
                                  {"modify b from a" + reusedFrom(1)}},
                      ArrivalCase{"MoveModificationFirst",
                                  {modify("b", "a", 1), remove("a", 1)},
                                  {"modify b from a" + reusedFrom(1)}},
                      ArrivalCase{"DoubleModifyRecordPathFirst",
                                  {modify("a", "a", 1), modify("c", "a", 1)},
                                  {"modify a from a" + reusedFrom(1), "add c" + reusedFrom(1)}},
                      ArrivalCase{"DoubleModifyRecordPathSecond",
                                  {modify("c", "a", 1), modify("a", "a", 1)},
                                  {"modify a from a" + reusedFrom(1), "add c" + reusedFrom(1)}},
                      ArrivalCase{"DoubleModifyNeitherAtRecordPath",
                                  {modify("b", "a", 1), modify("c", "a", 1)},
                                  {"modify b from a" + reusedFrom(1), "add c" + reusedFrom(1)}},
                      ArrivalCase{"DoubleModifyNeitherAtRecordPathReversed",
                                  {modify("c", "a", 1), modify("b", "a", 1)},
                                  {"modify c from a" + reusedFrom(1), "add b" + reusedFrom(1)}},
                      ArrivalCase{
                          "DuplicateRemove", {remove("a", 1), remove("a", 1)}, {"remove a"}},
                      ArrivalCase{"FolderModificationDefersItsContent",
                                  {modify("e", "d", 1, true)},
                                  {"modify e from d" + reusedFrom(1)},
                                  false},
                      ArrivalCase{"IgnoredNodeDropsItsTasksWhicheverCameFirst",
                                  {modify("b", "a", 1), remove("x", 2), remove("y", 3),
                                   ignoreNode("b", lockerId(), 1), ignoreNode("y", lockerId(), 3)},
                                  {"remove x"},
                                  false},
                      ArrivalCase{"RemovalAfterIgnoredNodeIsDropped",
                                  {ignoreNode("b", lockerId(), 1), remove("a", 1)},
                                  {},
                                  false},
                      ArrivalCase{"AnotherLockersNodeOnlyDefers",
                                  {modify("b", "a", 1), ignoreNode("b", otherLocker(), 1)},
                                  {"modify b from a" + reusedFrom(1)},
                                  false}),
    [](const auto& info) { return info.param.name; });

// Whether the removals go out, by what the run deferred and what else it found.
struct ExtractionCase {
    std::string name;
    std::optional<Report> defer;
    bool withModification;
    // Not the same as complete: a known change deferred without a modification lets the removal
    // out although the run is incomplete.
    bool removalsGoOut;
    bool complete;
};

class ExtractionTest : public LocalChangeStateTest {};

// The removal is held back when an unknown change was deferred, or when a known one was deferred
// and there is a modification as well. Either kind of deferral makes the run incomplete.
TEST_F(ExtractionTest, Matrix) {
    const std::vector<ExtractionCase> cases = {
        {"NothingDeferred", std::nullopt, false, true, true},
        {"NothingDeferredWithModification", std::nullopt, true, true, true},
        {"KnownChangeDeferred", ignoreNode("z", otherLocker(), 9), false, true, false},
        {"KnownChangeDeferredWithModification", ignoreNode("z", otherLocker(), 9), true, false,
         false},
        {"UnknownChangeDeferred", ignoreUnknown(), false, false, false},
        {"UnknownChangeDeferredWithModification", ignoreUnknown(), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_shared<DetectLocalChangesState>(m_folder.root(), m_state->journal,
                                                               std::set<cxfs::RelativePath>{},
                                                               m_state->hashContent);
        remove("gone", 1)(state);
        if (c.withModification) {
            modify("b", "a", 2)(state);
        }
        // The deferral comes last, when the removal has already been reported, so a removal held
        // back here was stopped after it had been accepted.
        if (c.defer) {
            (*c.defer)(state);
        }
        {
            std::lock_guard lock(state->mutex);
            state->pinStatePaths.insert(cxfs::RelativePath("pinned"));
        }
        const auto [tasks, pinStatePaths, complete] = state->extractResult();
        std::vector<std::string> expected;
        if (c.withModification) {
            expected.push_back("modify b from a" + reusedFrom(2));
        }
        // Reported first, but expected after the modification.
        if (c.removalsGoOut) {
            expected.push_back("remove gone");
        }
        EXPECT_EQ(describeAll(tasks), expected);
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(pinStatePaths, std::set<cxfs::RelativePath>{cxfs::RelativePath("pinned")});

        // Everything was handed over.
        EXPECT_TRUE(state->addModifyTasks.empty());
        // This holds for a removal that was held back too: it is dropped, not kept for a later
        // extraction.
        EXPECT_TRUE(state->removeTasks.empty());
        EXPECT_TRUE(state->pinStatePaths.empty());
        EXPECT_TRUE(std::get<0>(state->extractResult()).empty());
    }
}

// The first report claims node 1 for "c"; the second lies at the record path "a" and takes the
// node over. "c" then has to become an addition with a node id of its own, and its content has to
// be scanned like that of a new folder.
TEST_F(LocalChangeStateTest, TheEntryLeftOutOfTwoModificationsBecomesAnAdditionAndIsScanned) {
    m_folder.writeFile("c/inside.txt", "x");
    // Takes out whatever is queued beforehand, so that the list below holds only what the two
    // reports add. The loop relies on tasks() handing its entries over, not just listing them.
    while (!m_state->scanTaskManager->tasks().empty()) {
    }
    auto record = directoryRecord("a", 1);
    const auto upload = UploadInfo(cloudId(1), cxfs::VexoID(lockerId(), nodeId(1)));
    m_state->changeDetected(ModifyLocalTask::create(lockerId(), m_folder.root(), fileAt("c", true),
                                                    std::nullopt, record, upload));
    m_state->changeDetected(ModifyLocalTask::create(lockerId(), m_folder.root(), fileAt("a", true),
                                                    std::nullopt, record, std::nullopt));

    std::vector<std::string> queued;
    for (const auto& entry : m_state->scanTaskManager->tasks()) {
        queued.push_back(entry.path.utf8());
    }
    // Already queued by the reports, before extractResult is called. "a" was never created on disk
    // and adds nothing.
    EXPECT_EQ(queued, std::vector<std::string>{"c/inside.txt"});

    const auto [tasks, pinStatePaths, complete] = m_state->extractResult();
    ASSERT_EQ(tasks.size(), 2u);
    const auto& add = std::get<AddLocalTaskPtr>(tasks[1]);
    EXPECT_EQ(add->path().utf8(), "c");
    EXPECT_TRUE(add->file_info.isDirectory());
    EXPECT_NE(add->nodeId(), nodeId(1));
    ASSERT_TRUE(add->uploadInfo().has_value());
    EXPECT_EQ(add->uploadInfo()->file_id, cloudId(1));
    EXPECT_EQ(std::get<ModifyLocalTaskPtr>(tasks[0])->path().utf8(), "a");
    EXPECT_FALSE(complete);  // a folder's modification
}

// The same task is reported twice, so the second report brings a node id that is already taken.
// The throw must leave the state as it was: one addition, and still complete.
TEST_F(LocalChangeStateTest, AnAdditionWhoseNodeIsClaimedIsRefusedAndChangesNothing) {
    const auto add =
        AddLocalTask::create(lockerId(), m_folder.root(), fileAt("n.txt"), sha1(1), std::nullopt);
    m_state->changeDetected(add);
    EXPECT_CX_THROW(m_state->changeDetected(add), CxSyncException, 37,
                    "NodeID was resused in two tasks 'AddLocal(path: 'n.txt', file type: "
                    "'file')' -> 'unknown'");
    const auto [tasks, pinStatePaths, complete] = m_state->extractResult();
    EXPECT_EQ(describeAll(tasks), std::vector<std::string>{"add n.txt"});
    EXPECT_TRUE(complete);
}

TEST_F(LocalChangeStateTest, PinStatePathsAreThoseWhoseContentMustMoveAndAreNotTouched) {
    auto state = std::make_shared<DetectLocalChangesState>(
        m_folder.root(), m_state->journal, std::set<cxfs::RelativePath>{cxfs::RelativePath("t")},
        m_state->hashContent);
    // Pinned but offloaded: the content has to come in.
    auto pinned = fileAt("p");
    pinned.pinState = cxfs::PinState::Pinned;
    pinned.flags = cxfs::VexoFileFlag::Offloaded;
    // Unpinned and not marked as offloaded: the content has to go.
    auto unpinned = fileAt("u");
    unpinned.pinState = cxfs::PinState::Unpinned;
    // Pinned and not marked as offloaded: nothing has to move.
    auto present = fileAt("k");
    present.pinState = cxfs::PinState::Pinned;
    checkPinState({cxfs::RelativePath("p"), false}, pinned, state);
    checkPinState({cxfs::RelativePath("u"), false}, unpinned, state);
    checkPinState({cxfs::RelativePath("k"), false}, present, state);
    // "t" and "m" are given the info of "u", so only the scan entry can keep them out: "t" is in
    // the set passed to the constructor above, and "m" has its second field set.
    checkPinState({cxfs::RelativePath("t"), false}, unpinned, state);
    checkPinState({cxfs::RelativePath("m"), true}, unpinned, state);
    EXPECT_EQ(std::get<1>(state->extractResult()),
              (std::set<cxfs::RelativePath>{cxfs::RelativePath("p"), cxfs::RelativePath("u")}));
}

}  // namespace
}  // namespace cxsync::test
