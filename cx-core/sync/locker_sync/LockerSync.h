#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cxfs/Path.h"
#include "cxfs/VexoAttr.h"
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

// One full synchronisation of a locker with the cloud: remote changes first, then local ones,
// then the icons and the tree. Throws when the sync cannot run or its tree step fails.
SyncResult lockerSync(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                      std::shared_ptr<LockerData> context,
                      std::shared_ptr<ProgressListener> listener);

// Pins the onload nodes and unpins the offload nodes, then syncs.
SyncResultWithLoad lockerSyncWithLoad(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                                      std::shared_ptr<LockerData> context,
                                      std::shared_ptr<ProgressListener> listener,
                                      const std::vector<std::string>& onloadList,
                                      const std::vector<std::string>& offloadList);

// For a read-only locker: puts the listed files back to their remote state, then syncs.
SyncResult lockerSyncForce(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                           std::shared_ptr<LockerData> context,
                           std::shared_ptr<ProgressListener> listener,
                           const std::vector<std::string>& forceRevertFiles);

// Puts the listed files (relative paths) back to their remote state, one outcome per file.
ForceRevertResult forceRevertFiles(const cxfs::AbsolutePath& lockerLocalPath,
                                   std::shared_ptr<cxsync::journal::Journal> journal,
                                   std::vector<std::string> files);

// Sets the pin state of the listed nodes without syncing.
SetPinStateResult setPinState(const cxfs::AbsolutePath& lockerLocalPath,
                              std::shared_ptr<cxsync::journal::Journal> journal,
                              std::vector<std::string> nodeIds, cxfs::PinState pinState);

}  // namespace cxcore::sync
