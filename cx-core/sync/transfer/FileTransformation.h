#pragma once

#include <functional>
#include <memory>

#include "cxfs/Path.h"
#include "sync/tasks/RemoteTasks.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxsync::journal {
class Journal;
}

namespace cxcore::sync {

// Downloads in progress, below the locker folder: "<node id>.enc" (encrypted) and "<node id>"
// (decrypted, waiting for the swap). Kept after a failure so the next onload can reuse them.
extern const cxfs::RelativePath kTxnPath;  // ".cxsync/txn"

// Brings the file of a persisted remote update in line with its pin state: an offloaded pinned
// placeholder gets its content (download, decryption, checksum check, swap), a present unpinned
// file that is exactly the synced version loses it; everything else is left alone. The task's
// progress ends finished unless an error is raised.
//
// The onload swaps the content in with one exchange of names, so the file's name never goes
// missing; bytes written into the placeholder up to the swap are kept as a conflict copy beside
// the file. A failed onload removes its encrypted download and any transaction file that is not
// the node's content (a verified one is kept for the next onload).
//
// Raises, without touching the locker file: CxCoreException 4001 (no ".cxsync"), 4003 (no cloud
// reference), 4004 (no file key); CxSyncException 35 (decrypted content has another SHA-1 or
// size), 91 (offload: the file is not the synced version), 92 (onload: placeholder, record or
// identity changed, or a program wrote into the placeholder). File-system, crypto and
// cloud-storage errors pass through. Runs on the caller's thread; the journal locks itself.
// Content is streamed file to file, never held in memory.
void transformFile(const cxfs::AbsolutePath& lockerPath,
                   const std::shared_ptr<cxsync::UpdateRemoteTask>& task,
                   const std::shared_ptr<cxsync::journal::Journal>& journal,
                   const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi);

namespace internal {
// Tests only: called with the locker file after the onload's last check, right before the swap.
// Set it before the onload and clear it after; it is not guarded against concurrent use.
extern std::function<void(const cxfs::AbsolutePath& file)> onloadSwapHook;
}  // namespace internal

}  // namespace cxcore::sync
