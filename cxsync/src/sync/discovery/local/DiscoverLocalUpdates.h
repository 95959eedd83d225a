#pragma once

#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "async/Task.h"
#include "cxfs/Path.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync {

namespace journal {
class Journal;
}

// What one local scan found: the add and modify tasks in the order they were collected, then the
// remove tasks (left out when the run deferred a change it could not place); the paths whose
// content must be loaded or offloaded because of their pin state; and whether nothing was
// deferred to a later run.
using LocalChanges = std::tuple<std::vector<LocalTaskVariant>, std::set<cxfs::RelativePath>, bool>;

// Scans the locker folder `root` against its journal on the default task pool, at most eight
// entries at a time, and plans the local tasks. Changes at or below a path of `touchedFiles`
// (paths that remote changes will write) are left for a later run, which makes the run
// incomplete. Refreshes, on the way, the attribute and modification time of entries whose content
// did not change and the local ids in the journal.
//
// Throws before any task exists: CxSyncException 21 when `root` is a symbolic link or of an
// unsupported type, 20 when it cannot be listed, cxfs::FilesystemException when it cannot be read,
// and the journal's errors. An entry that fails is logged and counted as a change left for the
// next run (no removals go out from such a run); only a failure of the scan itself fails the
// returned task. Thread safety: any thread may call; the journal is shared with the pool while the
// run lasts.
async::task<LocalChanges> discoverLocalUpdates(const cxfs::AbsolutePath& root,
                                               const std::set<cxfs::RelativePath>& touchedFiles,
                                               std::shared_ptr<journal::Journal> journal);

}  // namespace cxsync
