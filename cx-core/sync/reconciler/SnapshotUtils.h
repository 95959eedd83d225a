#pragma once

#include <memory>

#include "cxfs/Path.h"
#include "sync/discovery/remote_discovery/RemoteDiscovery.h"

namespace cxsync {
class TreeMetadata;
}

namespace cxcore::sync {

// Every node of the tree but the root, by node id; of two nodes with one id the first the tree
// lists stays.
cxsync::RemoteNodeMap getRemoteSnapshot(const std::shared_ptr<cxsync::TreeMetadata>& tree);

// The engine's discovery of the locker folder and journal against the snapshot of the tree.
// Lets every exception of the discovery through.
cxsync::Updates discoverUpdates(const cxfs::AbsolutePath& lockerPath,
                                const std::shared_ptr<cxsync::journal::Journal>& journal,
                                const std::shared_ptr<cxsync::TreeMetadata>& tree);

}  // namespace cxcore::sync
