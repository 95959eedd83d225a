#pragma once

#include <memory>
#include <vector>

#include "context/TaskVariant.h"

namespace cxcs {
class CloudStorageApi;
}
namespace cxsync::journal {
class Journal;
}

namespace cxcore::sync {

class TreeMetadataApi;

// Deletes the cloud objects of earlier file versions that the sync's completed local tasks
// replaced or removed, unless something still points at them: a file record of the journal, a
// new upload of this sync, a file node of the locker's tree or the tree's icons reference.
// Called at the end of a sync, after the tree was written. A failed deletion is logged ("sync",
// warning) and swallowed; batches sent before it stay deleted. Errors of the journal or of a
// task pass through.
void removePredecessors(const std::vector<TaskVariant>& tasks,
                        const std::shared_ptr<cxsync::journal::Journal>& journal,
                        const TreeMetadataApi& tree,
                        const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi);

}  // namespace cxcore::sync
