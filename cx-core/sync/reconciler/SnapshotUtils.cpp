/*
 * Turns the tree into a map keyed by node id and feeds it to the engine's discovery. The map is
 * built anew on each call, so tree changes made afterwards do not reach a discovery already
 * started.
 */
#include "reconciler/SnapshotUtils.h"

#include "sync/tree_metadata/TreeMetadata.h"

namespace cxcore::sync {

cxsync::RemoteNodeMap getRemoteSnapshot(const std::shared_ptr<cxsync::TreeMetadata>& tree) {
    cxsync::RemoteNodeMap snapshot;
    const cxfs::RelativePath root;
    for (auto& node : tree->allNodes()) {
        if (node.path == root) {
            continue;
        }
        const auto id = node.id;
        // The id was copied first, so the key does not depend on the node being moved; for an id
        // already present, try_emplace leaves the node unmoved.
        snapshot.try_emplace(id, std::move(node));
    }
    return snapshot;
}

cxsync::Updates discoverUpdates(const cxfs::AbsolutePath& lockerPath,
                                const std::shared_ptr<cxsync::journal::Journal>& journal,
                                const std::shared_ptr<cxsync::TreeMetadata>& tree) {
    return cxsync::discoverUpdates(lockerPath, journal, getRemoteSnapshot(tree));
}

}  // namespace cxcore::sync
