// The sync's results as interface records, and the snapshot of a tree that discovery reads.
#include <gtest/gtest.h>

#include "cxuuid/UuidException.h"
#include "reconciler/SnapshotUtils.h"
#include "reconciler/SyncResults.h"
#include "sync/tasks/LocalTasks.h"
#include "sync/tasks/RemoteTasks.h"
#include "sync/tree_metadata/TreeMetadata.h"

namespace {

using namespace cxcore::sync;
using cxcore::ETag;
using cxsync::NodeType;

// Random on each run and shared by the tasks of these tests; no expectation depends on its value.
const cxuuid::LockerID kLocker(cxuuid::makeUuidV4());

cxuuid::NodeID newId() { return cxuuid::NodeID(cxuuid::makeUuidV4()); }

// Size, local id and time are fixed because the tests below compare just the path and id of a task
// built from it.
cxsync::journal::FileRecord record(const std::string& path, cxuuid::NodeID id, NodeType type) {
    return cxsync::journal::FileRecord(cxfs::RelativePath(path), id, cxsync::FileSize(3),
                                       cxsync::LocalFileId(7), 100, type, std::nullopt,
                                       std::nullopt);
}

// A TaskVariant is a variant of the two sides, each again a variant of task pointers, so the task
// is wrapped in its side first.
TaskVariant removeLocal(const std::string& path, cxuuid::NodeID id) {
    return cxsync::LocalTaskVariant(
        cxsync::RemoveLocalTask::create(kLocker, record(path, id, NodeType::file)));
}
TaskVariant removeRemote(const std::string& path, cxuuid::NodeID id) {
    return cxsync::RemoteTaskVariant(
        cxsync::RemoveRemoteTask::create(kLocker, record(path, id, NodeType::directory)));
}
TaskVariant updateRemote(const std::string& path, cxuuid::NodeID id) {
    return cxsync::RemoteTaskVariant(cxsync::UpdateRemoteTask::create(
        kLocker, cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath(path), id, 5, false)));
}

TEST(SyncResultsTest, CompletedTasksComeFirstInOrderThenTheFailedOnesWithTheirErrors) {
    const auto a = newId();
    const auto b = newId();
    const auto c = newId();
    TaskResults results;
    // Two completed tasks and one failed one must come out as indexes 0, 1 and 2, with the failed
    // one last.
    results.completed = {removeLocal("dir/gone.txt", a), removeRemote("old", b)};
    results.errors.push_back(TaskError{updateRemote("new", c), cxcore::ErrorInfo(400090, "nope")});
    results.syncCompleted = true;

    const auto result = transformResults(results, true, ETag("etag-1"));

    // Has to be an ASSERT: the lines below index up to files[2] and would read past the end of a
    // shorter vector.
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[0].path, "dir/gone.txt");
    EXPECT_EQ(result.files[0].id, a.toString());
    EXPECT_EQ(result.files[0].action, cxcore::ActionType::RemoveLocalTask);
    EXPECT_FALSE(result.files[0].error);
    EXPECT_EQ(result.files[1].path, "old");
    EXPECT_EQ(result.files[1].action, cxcore::ActionType::RemoveRemoteTask);
    EXPECT_FALSE(result.files[1].error);
    EXPECT_EQ(result.files[2].path, "new");
    EXPECT_EQ(result.files[2].id, c.toString());
    EXPECT_EQ(result.files[2].action, cxcore::ActionType::UpdateRemoteTask);
    // Stops the test before the empty optional would be dereferenced.
    ASSERT_TRUE(result.files[2].error);
    EXPECT_EQ(result.files[2].error->code, 400090);
    EXPECT_EQ(result.files[2].error->message, "nope");
    EXPECT_TRUE(result.syncCompleted);
    EXPECT_TRUE(result.iconsUpdated);
    EXPECT_EQ(result.treeEtag, "etag-1");
    // The failure of a single task stays with its file entry and does not become an error of the
    // whole result.
    EXPECT_FALSE(result.error);
}

TEST(SyncResultsTest, FlagsAreTakenOverAsGiven) {
    // Goes through the four combinations, so a result that mixed up the two flags would fail where
    // they differ.
    for (const bool completed : {false, true}) {
        for (const bool icons : {false, true}) {
            TaskResults results;
            results.syncCompleted = completed;
            const auto result = transformResults(results, icons, ETag(""));
            EXPECT_TRUE(result.files.empty());
            EXPECT_EQ(result.syncCompleted, completed);
            EXPECT_EQ(result.iconsUpdated, icons);
        }
    }
}

TEST(SyncResultsTest, LoadEntriesKeepOrderCodeAndMessage) {
    const auto a = newId();
    const auto b = newId();
    // The second entry has code 0, which must be passed on like another code and not be taken for
    // "no error".
    std::vector<cxsync::LoadEntry> entries{{a, {400001, "first"}}, {b, {0, "second"}}};
    // The entries are moved in and not read again; the checks use the ids kept in the two
    // variables above.
    const auto out = transformLoadResults(std::move(entries));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].nodeUuid, a.toString());
    EXPECT_EQ(out[0].error.code, 400001);
    EXPECT_EQ(out[0].error.message, "first");
    EXPECT_EQ(out[1].nodeUuid, b.toString());
    EXPECT_EQ(out[1].error.code, 0);

    // The explicit span picks the overload that takes ids alone. The ids go in as second, first
    // and must come out in that order, not in the order they were made.
    const std::vector<cxuuid::NodeID> ids{b, a};
    EXPECT_EQ(transformLoadResults(std::span<const cxuuid::NodeID>(ids)),
              (std::vector<std::string>{b.toString(), a.toString()}));
}

TEST(SyncResultsTest, IdentifierTextsBecomeSortedUniqueIds) {
    const std::string low = "00000000-0000-4000-8000-000000000001";
    const std::string high = "FF000000-0000-4000-8000-000000000001";
    // Three texts with one duplicate, the larger first: the result must be sorted to low, high and
    // cut to two ids.
    const std::vector<std::string> texts{high, low, high};
    const auto ids = convertStringsToUuids(texts);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].toString(), low);
    // The text went in with a capital "FF" and comes back in lower case, so ids are compared by
    // value and not by spelling.
    EXPECT_EQ(ids[1].toString(), "ff000000-0000-4000-8000-000000000001");

    EXPECT_TRUE(convertStringsToUuids({}).empty());
    // One unreadable text fails the whole call, even after a valid one; the caller gets no partial
    // list.
    const std::vector<std::string> bad{low, "not-an-id"};
    EXPECT_THROW(convertStringsToUuids(bad), cxuuid::UuidException);
}

TEST(RemoteSnapshotTest, ATreeOfTheRootAloneGivesAnEmptySnapshot) {
    // The root is the node with the empty path. It is part of the tree but left out of the
    // snapshot, so one node in gives none out.
    const auto tree = cxsync::TreeMetadata::create(
        {{cxfs::RelativePath(),
          cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath(), newId(), 1, false)}});
    EXPECT_TRUE(getRemoteSnapshot(tree).empty());
}

TEST(RemoteSnapshotTest, NodesAreKeyedByIdAndTheFirstOfTwoWithOneIdStays) {
    const auto shared = newId();
    const auto other = newId();
    const auto node = [](const std::string& path, cxuuid::NodeID id) {
        return cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath(path), id, 1, false);
    };
    // Four nodes go in: the root is dropped, and "a" and "b" share an id and become one entry,
    // which leaves two.
    const auto tree = cxsync::TreeMetadata::create({{cxfs::RelativePath(), node("", newId())},
                                                    {cxfs::RelativePath("a"), node("a", shared)},
                                                    {cxfs::RelativePath("b"), node("b", shared)},
                                                    {cxfs::RelativePath("c"), node("c", other)}});
    // Takes the expected winner from the tree's own listing instead of assuming "a", so the test
    // does not depend on the order in which allNodes() returns the paths.
    const auto listed = tree->allNodes();
    std::string firstWithShared;
    for (const auto& n : listed) {
        if (n.id == shared) {
            firstWithShared = n.path.utf8();
            break;
        }
    }

    const auto snapshot = getRemoteSnapshot(tree);

    // Checked before the lookups below, since at() throws for an id that is not there.
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot.at(shared).path.utf8(), firstWithShared);
    EXPECT_EQ(snapshot.at(other).path.utf8(), "c");
}

}  // namespace
