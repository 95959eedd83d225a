/*
 * Turns a set of paths back into remote update tasks and checks their order, their content and the
 * log lines for paths that cannot be rescheduled. A path leads to its journal record, the record
 * to a node id, and the id to the remote node that the task carries. A path that fails at either
 * lookup is logged and skipped without stopping the others.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "support/LogCapture.h"
#include "sync/persist_to_tree_metadata/PersistToTreeMetadata.h"

namespace cxsync::test {
namespace {

// Values follow from n: 2 gives size 502, time 1800000002 and checksum sha1(52). The node id is
// what ties the node to the record made with the same number.
TreeMetadataNode remoteFile(const std::string& path, int n) {
    return TreeMetadataNode::createFile(cxfs::RelativePath(path), nodeId(n), FileSize(500 + n),
                                        1800000000 + n, sha1(n + 50), RemoteUrl(cloudId(n)),
                                        fileKey(static_cast<std::uint8_t>(n)), false);
}

TEST(RescheduleRemoteTasksTest, PathsWithRecordAndRemoteNodeBecomeUpdatesInSetOrder) {
    // Declared before the journal, so it is destroyed after it and the directory outlives the
    // database in it.
    TempDir dir;
    auto journal = std::make_shared<journal::Journal>(
        cxfs::AbsolutePath((dir / "journal.db").string()), lockerId());
    journal->set_file_record(fileRecord("b.txt", 2));
    journal->set_file_record(fileRecord("a.txt", 1));
    journal->set_file_record(fileRecord("orphan.txt", 3));  // its node is gone remotely
    journal->set_file_record(directoryRecord("dir", 4));
    // The remote node decides the task's content, also when it moved remotely.
    const std::map<cxuuid::NodeID, TreeMetadataNode> remote = {
        {nodeId(1), remoteFile("a.txt", 1)},
        {nodeId(2), remoteFile("moved/b.txt", 2)},
        {nodeId(4),
         TreeMetadataNode::createDirectory(cxfs::RelativePath("dir"), nodeId(4), 7, false)},
    };
    // The set sorts its paths, so a.txt comes before b.txt although it is listed and recorded
    // second. The last two fail in different ways: orphan.txt has a record but no remote node,
    // unknown.txt has no record.
    const std::set<cxfs::RelativePath> paths = {
        cxfs::RelativePath("b.txt"), cxfs::RelativePath("a.txt"), cxfs::RelativePath("dir"),
        cxfs::RelativePath("orphan.txt"), cxfs::RelativePath("unknown.txt")};
    cxtest::LogCapture log({"sync"});

    const auto tasks = rescheduleRemoteTasks(paths, journal, remote);

    std::vector<TreeMetadataNode> nodes;
    for (const auto& task : tasks) {
        // Has to hold before std::get, which throws on the other alternative.
        ASSERT_TRUE(std::holds_alternative<UpdateRemoteTaskPtr>(task));
        const auto& update = std::get<UpdateRemoteTaskPtr>(task);
        EXPECT_EQ(update->locker_id, lockerId());
        nodes.push_back(update->node_info);
    }
    // Nodes 1, 2 and 4 in path order. The second task carries moved/b.txt although it was asked
    // for as b.txt.
    EXPECT_EQ(nodes, (std::vector<TreeMetadataNode>{remote.at(nodeId(1)), remote.at(nodeId(2)),
                                                    remote.at(nodeId(4))}));
    const auto text = log.text();
    // With a record the message can name the node id; without one, as for unknown.txt, it has only
    // the withheld name.
    const auto orphan = "node " + nodeId(3).toString();
    EXPECT_NE(text.find("Could not reschedule remote task '" + orphan +
                        "', because could not find tree node"),
              std::string::npos);
    EXPECT_NE(text.find(orphan + " is 'orphan.txt'"), std::string::npos);
    EXPECT_NE(text.find("Could not reschedule remote task 'name withheld', because could not find "
                        "file record"),
              std::string::npos);
    EXPECT_NE(text.find("name withheld is 'unknown.txt'"), std::string::npos);
    EXPECT_NE(text.find("Reschedule remote task detected: '" + toString(tasks[0]) + "'"),
              std::string::npos);
}

TEST(RescheduleRemoteTasksTest, NoPathsNoTasks) {
    TempDir dir;
    auto journal = std::make_shared<journal::Journal>(
        cxfs::AbsolutePath((dir / "journal.db").string()), lockerId());
    // An empty set is valid input and gives an empty result.
    EXPECT_TRUE(rescheduleRemoteTasks({}, journal, {}).empty());
}

}  // namespace
}  // namespace cxsync::test
