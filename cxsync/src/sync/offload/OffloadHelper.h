#pragma once

#include <memory>
#include <optional>
#include <span>

#include "cxfs/FileInfo.h"
#include "cxfs/Path.h"
#include "sync/TreeMetadataNode.h"
#include "sync/journal/Records.h"
#include "sync/offload/LoadStatus.h"

// Pin states and offloaded placeholders. A pin state lives in the item's attribute only; the sync
// that follows moves content in or out. No state of their own; the journal locks itself.
namespace cxsync {

namespace journal {
class Journal;
}

// Sets the pin state of each node's item (a folder's entries first, recursively), rewriting
// only the attribute and keeping each modification time. An item that cannot take it is listed
// under `ignored` with a CxSyncException 90 ("not in sync") and left as it was; file-system
// failures other than those pass to the caller, items already handled keep their new state.
LoadStatus setPinState(const cxfs::AbsolutePath& root, cxfs::PinState pinState,
                       std::span<const cxuuid::NodeID> nodeIds,
                       const std::shared_ptr<journal::Journal>& journal);

// The pin state of a file that sync writes, from its folder's, its own and whether it follows
// the folder.
cxfs::PinState derivePinState(cxfs::PinState parent, std::optional<cxfs::PinState> current,
                              bool followParent);
// True for every state but pinned.
bool shouldOffloadBeCreated(cxfs::PinState pinState);

// Creates the empty placeholder (mode 0600) of an offloaded file at `path` inside the locker
// folder `root`: with the offloaded flag, the pin state, the real size and the cloud identity in
// its attribute, and the real modification time. It is made whole in ".cxsync/tmp" and then
// renamed to `path` without replacing anything, so `path` never shows a placeholder without its
// attribute, even when the process dies. Throws CxSyncException 56 for a directory record or node
// (nothing is created) and the cxfs error when the path is taken (16) or a step fails; nothing is
// left at `path` then.
cxfs::FileInfo createOffloadFile(const cxfs::AbsolutePath& root, const cxfs::AbsolutePath& path,
                                 const cxuuid::LockerID& lockerId,
                                 const journal::FileRecord& record, cxfs::PinState pinState);
cxfs::FileInfo createOffloadFile(const cxfs::AbsolutePath& root, const cxfs::AbsolutePath& path,
                                 const cxuuid::LockerID& lockerId, const TreeMetadataNode& node,
                                 cxfs::PinState pinState);

// Brings the attribute of every listed item of an older locker up to date from its journal
// record; items without a record (or whose update fails) are listed under `failed`.
LoadMigration migrateOnloadedFiles(const cxfs::AbsolutePath& root, const cxuuid::LockerID& lockerId,
                                   const std::shared_ptr<journal::Journal>& journal);

}  // namespace cxsync
