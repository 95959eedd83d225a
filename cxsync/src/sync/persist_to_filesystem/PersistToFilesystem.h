#pragma once

#include <memory>

#include "cxfs/Path.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync {

namespace journal {
class Journal;
}

// Applies one remote task to the unlocked locker folder and records the outcome in the journal
// (the journal itself, not the delayed one).
//
// An update puts the node in place: it moves a copy at hand (the item the journal knows for the
// node, or its parked file) to the node's path, or creates an offloaded placeholder or the
// folder, writes the item's attribute and then the node's journal record. Whatever stands in the
// way is moved aside as a conflict copy, never deleted. A removal changes nothing under a parent
// folder that is not the recorded one; otherwise it deletes the item only where it is exactly
// what the journal recorded, and the record (with everything below it) in any case: what stayed
// on disk comes back as a local item.
//
// Returns false when the folder needs another sync pass (a conflict copy was made, something
// stayed, a name differs). Throws CxSyncException 30, 31, 32, 80, 110 (read-only locker and
// something of the user's would have to move) and the errors of the file system and the journal;
// steps already taken stay. Not thread-safe for one locker: the caller serialises persistence.
bool persistToFilesystem(const cxfs::AbsolutePath& lockerPath, RemoteTaskVariant task,
                         bool readOnly, const std::shared_ptr<journal::Journal>& journal);

}  // namespace cxsync
