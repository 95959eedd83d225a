#pragma once

#include <memory>

#include "cxfs/Path.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync {

namespace journal {
class DelayedJournal;
}

// Puts the locker folder back into the state the journal records for one local task of a locker
// the user may only read: removed or changed items come back from their records (files as
// offloaded placeholders, folders with their recorded subtree), a moved item is moved back, and an
// item in the way is moved aside under a conflict name (so are links, pipes and sockets found at
// the old or new place of a moved item: they are the user's and are never deleted).
//
// True when the item was recreated or re-attached without disturbing anything else; false when
// items had to be moved or removed, so the sync has to run again.
//
// Throws CxSyncException 110 for a change that cannot be undone without losing the user's data (a
// new item that is not an offloaded placeholder, a file whose content differs from its record,
// such a file at the new place of a move); what was done before stays done. CxSyncException 36
// when no conflict name is free; file-system and journal errors pass through. Runs on the
// caller's thread; the caller serialises calls.
bool handleMissingWritePermission(const cxfs::AbsolutePath& lockerFolder,
                                  const LocalTaskVariant& task,
                                  const std::shared_ptr<journal::DelayedJournal>& journal);

}  // namespace cxsync
