#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cxfs/Path.h"
#include "cxfs/VexoAttr.h"
#include "cxrecords/LockerItem.h"
#include "cxrecords/SyncRecords.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxsync::journal {
class Journal;
}

namespace cxcore {
class ProgressListener;
}

namespace cxcore::sync {

class LockerData;

// Reverting and forced syncs discard the user's own changes, which only a read-only member may
// lose: throws CxCoreException SupportedInReadOnlyMode (4006) for any other role.
void requireReadOnlyRole(ShareRole role);

// One full synchronisation of a locker with the cloud: remote changes first, then local ones,
// then the icons and the tree. The local phase's journal writes are kept only when the tree step
// does not throw; a read-only locker sends no icons, no tree and deletes nothing. A failed task
// is a file entry with its error; a failed icon step is logged and gives iconsUpdated false.
// Throws CxCoreException 6000/6001 (file system), and whatever discovery, the tree upload or the
// journal throw. Runs on the caller's thread; two syncs of one locker must not overlap.
SyncResult lockerSync(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                      std::shared_ptr<LockerData> context,
                      std::shared_ptr<ProgressListener> listener);

// Pins the onload nodes and unpins the offload nodes, then syncs. An identifier that is no UUID
// in either list throws before anything changes; pin states already set stay set when the sync
// throws.
SyncResultWithLoad lockerSyncWithLoad(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                                      std::shared_ptr<LockerData> context,
                                      std::shared_ptr<ProgressListener> listener,
                                      const std::vector<std::string>& onloadList,
                                      const std::vector<std::string>& offloadList);

// For a read-only locker: puts the listed files back to their remote state, then syncs. Throws
// CxCoreException 4006 before any change when the locker is not read-only. When a revert failed
// (logged with its path), the result carries the error 704007.
SyncResult lockerSyncForce(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                           std::shared_ptr<LockerData> context,
                           std::shared_ptr<ProgressListener> listener,
                           const std::vector<std::string>& forceRevertFiles);

// Puts the listed files (relative paths) back to their remote state, one outcome per file, the
// paths in descending byte order (inside a folder before the folder). A core error of one file is
// that file's error (704007 when there was nothing to revert). A path that is absolute, climbs
// out, is the root or lies in ".cxsync" throws cxfs::FilesystemException before any file is
// touched; other exceptions pass through.
ForceRevertResult forceRevertFiles(const cxfs::AbsolutePath& lockerLocalPath,
                                   std::shared_ptr<cxsync::journal::Journal> journal,
                                   std::vector<std::string> files);

// Sets the pin state of the listed nodes without syncing; nodes that cannot take it are listed
// as ignored. Throws for an identifier that is no UUID and for file-system failures.
SetPinStateResult setPinState(const cxfs::AbsolutePath& lockerLocalPath,
                              std::shared_ptr<cxsync::journal::Journal> journal,
                              std::vector<std::string> nodeIds, cxfs::PinState pinState);

}  // namespace cxcore::sync
