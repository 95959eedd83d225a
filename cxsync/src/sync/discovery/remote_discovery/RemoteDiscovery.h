#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "cxfs/Path.h"
#include "sync/TreeMetadataNode.h"
#include "sync/tasks/TaskVariants.h"

// What changed on either side since the last completed sync. Plans only: journal, disk and tree
// are read, never changed. Runs on the caller's thread, the node map is only read.
namespace cxsync {

namespace journal {
class Journal;
}

// Every node of the locker's remote tree but the root, keyed by its own id.
using RemoteNodeMap = std::map<cxuuid::NodeID, TreeMetadataNode>;

struct RemoteUpdates {
    // Updates in node-id order, then removals in journal order.
    std::vector<RemoteTaskVariant> tasks;
    // Every path a remote task writes, moves or deletes (old and new place of a move).
    std::set<cxfs::RelativePath> touchedPaths;
};

// One update per remote node that is new or differs from its journal record (file key, deleted
// flag and local id take no part), one removal per journal node id absent from the remote tree.
// Throws CxSyncException 0 when a journal query fails; other exceptions pass through.
RemoteUpdates discoverRemoteUpdates(const std::shared_ptr<journal::Journal>& journal,
                                    const RemoteNodeMap& remoteNodes);

struct Updates {
    // Remote discovery's tasks, then updates that load or offload content as pin states ask.
    std::vector<RemoteTaskVariant> remoteTasks;
    // In the order local discovery returns them.
    std::vector<LocalTaskVariant> localTasks;
    // Local discovery's completeness flag, passed through.
    bool complete = false;
};

// Remote discovery, then local discovery of the locker folder (on the task pool, blocking the
// caller until it ends) that leaves the paths remote tasks touch alone. Errors of either pass
// through; an error of remote discovery comes before any local scan.
Updates discoverUpdates(const cxfs::AbsolutePath& lockerFolder,
                        const std::shared_ptr<journal::Journal>& journal,
                        const RemoteNodeMap& remoteNodes);

}  // namespace cxsync
