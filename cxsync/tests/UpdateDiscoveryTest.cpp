/*
 * Runs discoverUpdates on a test locker folder, its journal and a hand-built map of remote nodes,
 * then checks the remote tasks, the local tasks and the complete flag it returns. Tests first sync
 * files through the fixture, turn the resulting records into remote nodes with nodeOf, then change
 * the disk, a node or the pin state to create a difference. The describe helpers flatten tasks to
 * text, so the expectations cover both content and order. The whole suite runs once per volume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalDiscoveryFixture.h"
#include "sync/discovery/remote_discovery/RemoteDiscovery.h"

namespace cxsync::test {
namespace {

// The remote node of a record that is in step with it.
TreeMetadataNode nodeOf(const journal::FileRecord& record) {
    if (record.file_type == NodeType::directory) {
        return TreeMetadataNode::createDirectory(record.path, record.node_id, record.mod_time,
                                                 false);
    }
    // The checksum and url are dereferenced unchecked, so a file record passed here must have
    // both.
    return TreeMetadataNode::createFile(record.path, record.node_id, record.file_size,
                                        record.mod_time, *record.checksum, *record.url, fileKey(1),
                                        false);
}

std::vector<std::string> describeRemote(const std::vector<RemoteTaskVariant>& tasks) {
    std::vector<std::string> lines;
    for (const auto& task : tasks) {
        // The variants hold pointers, so T is taken from the pointee with const and reference
        // stripped. Whatever is not an UpdateRemoteTask prints as "remove", so a further
        // alternative would need its own label.
        lines.push_back(std::visit(
            [](const auto& t) {
                using T = std::decay_t<decltype(*t)>;
                return std::string(std::is_same_v<T, UpdateRemoteTask> ? "update " : "remove ") +
                       t->path().unixString();
            },
            task));
    }
    return lines;
}

class UpdateDiscoveryTest : public ::testing::TestWithParam<Volume> {
protected:
    LocalDiscoveryFixture m_fixture{GetParam()};

    Updates discover(const RemoteNodeMap& remote) {
        return discoverUpdates(m_fixture.folder().root(), m_fixture.journalPtr(), remote);
    }
};

TEST_P(UpdateDiscoveryTest, NothingAnywhereGivesNothingAndACompleteRun) {
    const auto updates = discover({});
    EXPECT_TRUE(updates.remoteTasks.empty());
    EXPECT_TRUE(updates.localTasks.empty());
    EXPECT_TRUE(updates.complete);
}

TEST_P(UpdateDiscoveryTest, LocalChangesOnPathsOfRemoteTasksWait) {
    const auto kept = m_fixture.syncFile("kept.txt", 1);
    auto changedRemotely = nodeOf(m_fixture.syncFile("remote.txt", 2));
    m_fixture.syncFile("gone.txt", 3);
    // Moving the node's time 60 away from the journal's makes remote.txt count as changed on the
    // remote side.
    changedRemotely.modtime += 60;
    m_fixture.folder().writeFile("new.txt", "new");
    m_fixture.folder().writeFile("remote.txt", "edited here as well");

    // gone.txt has a journal record but is left out of this map, and that absence is what turns it
    // into a removal.
    const auto updates =
        discover({{kept.node_id, nodeOf(kept)}, {changedRemotely.id, changedRemotely}});

    EXPECT_EQ(describeRemote(updates.remoteTasks),
              (std::vector<std::string>{"update remote.txt", "remove gone.txt"}));
    EXPECT_EQ(describeAll(updates.localTasks), std::vector<std::string>{"add new.txt"});
    // The local edit of remote.txt is held back behind the remote update of the same path, so the
    // run is not complete; new.txt shares no path with a remote task and is reported at once.
    EXPECT_FALSE(updates.complete);
}

TEST_P(UpdateDiscoveryTest, UntouchedLocalChangesAreReportedAndTheRunIsComplete) {
    const auto kept = m_fixture.syncFile("kept.txt", 1);
    m_fixture.folder().writeFile("new.txt", "new");

    const auto updates = discover({{kept.node_id, nodeOf(kept)}});

    EXPECT_TRUE(updates.remoteTasks.empty());
    EXPECT_EQ(describeAll(updates.localTasks), std::vector<std::string>{"add new.txt"});
    EXPECT_TRUE(updates.complete);
}

TEST_P(UpdateDiscoveryTest, PinStateChangesBecomeUpdatesAfterTheRemoteTasks) {
    const auto unpinned = m_fixture.syncFile("unpinned.txt", 1);
    // The id and size are derived from the record, so the pin state is the difference that
    // discovery has to find.
    m_fixture.setAttribute("unpinned.txt", {}, recordVexoId(unpinned, lockerId()),
                           unpinned.file_size, cxfs::PinState::Unpinned);
    const auto arrived =
        TreeMetadataNode::createFile(cxfs::RelativePath("arrived.txt"), nodeId(9), FileSize(3),
                                     1700000000, sha1(9), RemoteUrl(cloudId(9)), fileKey(9), false);

    const auto updates = discover({{unpinned.node_id, nodeOf(unpinned)}, {arrived.id, arrived}});

    EXPECT_EQ(describeRemote(updates.remoteTasks),
              (std::vector<std::string>{"update arrived.txt", "update unpinned.txt"}));
    // The pin update comes last, hence back(); std::get throws if that task is a removal. The task
    // must carry the remote node unchanged.
    EXPECT_EQ(std::get<UpdateRemoteTaskPtr>(updates.remoteTasks.back())->node_info,
              nodeOf(unpinned));
    EXPECT_TRUE(updates.localTasks.empty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, UpdateDiscoveryTest,
                         ::testing::Values(Volume::Ext4, Volume::Mounted), volumeName);

}  // namespace
}  // namespace cxsync::test
