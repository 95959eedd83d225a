#pragma once

#include "cxfs/FileInfo.h"
#include "sync/discovery/local/DetectLocalChangesState.h"
#include "sync/journal/Records.h"
#include "sync/scan/FilesystemScanTaskManager.h"

// The decision for one entry of a local scan, from the entry on disk, the journal record at its
// path and the cloud identity in its attribute. Internal to local change discovery.
namespace cxsync {

// Records the entry's outcome in the state and queues a folder's members for scanning. Throws
// cxfs::FilesystemException when the entry cannot be read (other than gone), the journal's
// errors, std::system_error when a moved file's old place cannot be looked at, CxSyncException 80
// when a record to reuse has no cloud object, 37 and 20 from the state. A checksum that cannot be
// computed is logged and the entry left alone; an attribute that cannot be refreshed is logged.
void detectChange(const FilesystemScanTask& entry, const DetectLocalChangesStatePtr& state);

// Same local id, identity naming the record's node, same kind; for a file also same size and
// modification time. The content is not consulted.
bool equalAttributes(const cxfs::FileInfo& info, const journal::FileRecord& record,
                     const DetectLocalChangesState& state);

}  // namespace cxsync
