#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "cxfs/Path.h"
#include "sync/TreeMetadataNode.h"
#include "sync/tasks/TaskVariants.h"

// What changed on the remote side since the last completed sync. Only reads journal and tree;
// runs on the caller's thread, the node map is only read.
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

}  // namespace cxsync
