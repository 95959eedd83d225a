/*
 * Compares journal records with a map of remote nodes and checks the update and remove tasks, and
 * the touched paths, that result. A table drives the main test: records and nodes built from the
 * same path and number are in step, and most cases then alter one field to show whether it counts
 * as a change. The tests after the table need steps it cannot express, namely asking the journal
 * for its own order, reading the log and breaking the database. They use the journal fixture
 * directly, without a parameter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JournalFixture.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"
#include "sync/CxSyncException.h"
#include "sync/discovery/remote_discovery/RemoteDiscovery.h"

namespace cxsync::test {
namespace {

using journal::FileRecord;

// The remote twin of fileRecord(path, n): what the journal holds after syncing that node.
TreeMetadataNode node(const std::string& path, int n) {
    // Taking the values from the record keeps both sides equal, so a case that alters one field
    // differs in that field only. The key number is cut to one byte, so numbers above 255 would
    // repeat keys.
    const auto record = fileRecord(path, n);
    return TreeMetadataNode::createFile(record.path, record.node_id, record.file_size,
                                        record.mod_time, *record.checksum, *record.url,
                                        fileKey(static_cast<std::uint8_t>(n)), false);
}
TreeMetadataNode directoryNode(const std::string& path, int n) {
    const auto record = directoryRecord(path, n);
    return TreeMetadataNode::createDirectory(record.path, record.node_id, record.mod_time, false);
}
template <typename Value, typename Change>
Value changed(Value n, Change change) {
    // n is a copy, so the caller's value stays as it was. The callable has to take its argument by
    // reference, or its change would be lost.
    change(n);
    return n;
}

// "update a.txt" / "remove b.txt"
std::string describe(const RemoteTaskVariant& task) {
    // Dereferencing the pointer yields a reference type. Without decay_t the comparison with
    // UpdateRemoteTask would never hold, and updates would be described as removals too.
    return std::visit(
        [](const auto& t) {
            using T = std::decay_t<decltype(*t)>;
            return std::string(std::is_same_v<T, UpdateRemoteTask> ? "update " : "remove ") +
                   t->path().unixString();
        },
        task);
}

// Journal and remote state go in, expected tasks and touched paths come out. The cases are written
// as positional initializers, so reordering the fields would change their meaning.
struct Case {
    std::string name;
    std::vector<FileRecord> records;
    std::vector<TreeMetadataNode> nodes;
    std::vector<std::string> tasks;
    std::vector<std::string> touched;

    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// The parameter is mixed in here rather than in JournalFixture, so that the TEST_F tests below can
// use the same fixture without one.
class RemoteDiscoveryTest : public JournalFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(RemoteDiscoveryTest, TasksAndTouchedPaths) {
    const auto& c = GetParam();
    auto shared = std::make_shared<journal::Journal>(file(), lockerId());
    for (const auto& record : c.records) {
        shared->set_file_record(record);
    }
    RemoteNodeMap remote;
    for (const auto& n : c.nodes) {
        // Nodes are keyed by id, so the nodes of one case need different numbers; emplace would
        // drop a second one with the same id.
        remote.emplace(n.id, n);
    }

    const auto result = discoverRemoteUpdates(shared, remote);

    std::vector<std::string> tasks;
    for (const auto& task : result.tasks) {
        tasks.push_back(describe(task));
        // The two alternatives are different pointer types, so visit is needed even to read a
        // member that both have.
        EXPECT_EQ(std::visit([](const auto& t) { return t->locker_id; }, task), lockerId());
    }
    // The order counts as well as the content.
    EXPECT_EQ(tasks, c.tasks);
    std::vector<std::string> touched;
    for (const auto& path : result.touchedPaths) {
        touched.push_back(path.unixString());
    }
    EXPECT_EQ(touched, c.touched);
}

// Differences in file key, deleted flag or local id give no task; path, time, size, checksum, kind
// of url or kind of item do. A move gives one update at the new path but touches both paths.
// Removal goes by node, not by path: two records of one missing node give one task, and a record
// whose node lives under another path gives none. In the last case nodes 3, 9 and 2 come out as
// updates 2, 3, 9, followed by the removal of node 5, while the touched paths are sorted by name
// across both kinds.
const std::vector<Case> kCases = {
    {"Empty", {}, {}, {}, {}},
    {"InStep",
     {fileRecord("a.txt", 1), directoryRecord("d", 2)},
     {node("a.txt", 1), directoryNode("d", 2)},
     {},
     {}},
    {"OnlyTheFileKeyDiffers",
     {fileRecord("a.txt", 1)},
     {changed(node("a.txt", 1), [](auto& n) { n.fileKey = fileKey(99); })},
     {},
     {}},
    {"OnlyTheDeletedFlagDiffers",
     {fileRecord("a.txt", 1)},
     {changed(node("a.txt", 1), [](auto& n) { n.isDeleted = true; })},
     {},
     {}},
    {"OnlyTheLocalIdDiffers",
     {changed(fileRecord("a.txt", 1), [](auto& r) { r.inode = LocalFileId(4242); })},
     {node("a.txt", 1)},
     {},
     {}},
    {"NewNode", {}, {node("a.txt", 1)}, {"update a.txt"}, {"a.txt"}},
    {"NewNodeFlaggedDeleted",
     {},
     {changed(node("bin/a.txt", 1), [](auto& n) { n.isDeleted = true; })},
     {"update bin/a.txt"},
     {"bin/a.txt"}},
    {"MovedRemotely",
     {fileRecord("a.txt", 1)},
     {node("sub/a.txt", 1)},
     {"update sub/a.txt"},
     {"a.txt", "sub/a.txt"}},
    {"OtherModificationTime",
     {fileRecord("a.txt", 1)},
     {changed(node("a.txt", 1), [](auto& n) { n.modtime += 1; })},
     {"update a.txt"},
     {"a.txt"}},
    {"OtherSize",
     {fileRecord("a.txt", 1)},
     {changed(node("a.txt", 1), [](auto& n) { n.size = FileSize(1); })},
     {"update a.txt"},
     {"a.txt"}},
    {"OtherChecksum",
     {fileRecord("a.txt", 1)},
     {changed(node("a.txt", 1), [](auto& n) { n.checksum = sha1(77); })},
     {"update a.txt"},
     {"a.txt"}},
    {"UrlOfTheOtherKindWithTheSameText",
     {fileRecord("a.txt", 1)},
     {changed(node("a.txt", 1), [](auto& n) { n.url = RemoteUrl(cloudId(1).toString()); })},
     {"update a.txt"},
     {"a.txt"}},
    {"FileBecameDirectory", {fileRecord("a", 1)}, {directoryNode("a", 1)}, {"update a"}, {"a"}},
    {"GoneRemotely",
     {fileRecord("a.txt", 1), fileRecord("b.txt", 2)},
     {node("a.txt", 1)},
     {"remove b.txt"},
     {"b.txt"}},
    {"TwoRecordsOfOneGoneNodeGiveOneRemoval",
     {fileRecord("a.txt", 1),
      changed(fileRecord("b.txt", 1), [](auto& r) { r.inode = LocalFileId(7); })},
     {},
     {"remove a.txt"},
     {"a.txt"}},
    {"ARecordWhoseNodeLivesElsewhereIsNotRemoved",
     {fileRecord("a.txt", 1),
      changed(fileRecord("copy.txt", 1), [](auto& r) { r.inode = LocalFileId(7); })},
     {node("a.txt", 1)},
     {},
     {}},
    {"UpdatesInNodeOrderThenRemovals",
     {fileRecord("z.txt", 9), fileRecord("gone.txt", 5)},
     {node("c.txt", 3), changed(node("z.txt", 9), [](auto& n) { n.modtime += 1; }),
      changed(node("b.txt", 2), [](auto& n) { n.isDeleted = true; })},
     {"update b.txt", "update c.txt", "update z.txt", "remove gone.txt"},
     {"b.txt", "c.txt", "gone.txt", "z.txt"}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteDiscoveryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(JournalFixture, RemoteDiscoveryOfTwoRecordsOfOneNodeTakesTheFirstInJournalOrder) {
    auto shared = std::make_shared<journal::Journal>(file(), lockerId());
    shared->set_file_record(fileRecord("m.txt", 1));
    // Same node as m.txt but another local id, so the journal holds two records for one node.
    shared->set_file_record(
        changed(fileRecord("b.txt", 1), [](auto& r) { r.inode = LocalFileId(7); }));
    // The expected path is read from the journal, so the test relies neither on the order of
    // insertion nor on that of the names.
    const auto first = shared->get_file_records_below_path(cxfs::RelativePath()).front().path;

    // With no remote nodes at all, the shared node counts as gone and one removal is due for both
    // records.
    const auto result = discoverRemoteUpdates(shared, {});

    ASSERT_EQ(result.tasks.size(), 1u);
    EXPECT_EQ(std::get<RemoveRemoteTaskPtr>(result.tasks[0])->path(), first);
}

TEST_F(JournalFixture, RemoteDiscoveryLogsEveryTask) {
    auto shared = std::make_shared<journal::Journal>(file(), lockerId());
    shared->set_file_record(fileRecord("gone.txt", 2));
    cxtest::LogCapture log({"sync", "timer"});

    // Node 2 is only in the journal and node 1 only in the remote map, which calls for one removal
    // and one update.
    const auto result = discoverRemoteUpdates(shared, {{nodeId(1), node("new.txt", 1)}});

    const auto text = log.text();
    for (const auto& task : result.tasks) {
        EXPECT_NE(text.find("Remote task detected: '" + toString(task) + "'"), std::string::npos);
    }
    EXPECT_NE(text.find("End of remote change detection"), std::string::npos);
}

TEST_F(JournalFixture, RemoteDiscoveryTurnsAFailedQueryIntoError0) {
    auto shared = std::make_shared<journal::Journal>(file(), lockerId());
    // The journal is already constructed at this point, so the failure arises in the query made
    // during discovery and not while opening the database.
    raw("DROP TABLE metadata");
    try {
        discoverRemoteUpdates(shared, {{nodeId(1), node("a.txt", 1)}});
        // Reached only if nothing was thrown. An exception of another type passes the handler
        // below, and GoogleTest reports it as a failure.
        ADD_FAILURE() << "no exception";
    } catch (const CxSyncException& e) {
        EXPECT_EQ(e.syncErrorType(), SyncErrorType::cxSyncUnableToGetFileRecordsFromSQLDatabase);
        // Only the fixed beginning is compared; the text after the quote is left open.
        EXPECT_NE(std::string(e.what()).find("Can't get file records from SQL database: '"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace cxsync::test
