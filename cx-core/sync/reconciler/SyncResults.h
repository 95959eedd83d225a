#pragma once

#include <span>
#include <string>
#include <vector>

#include "cxrecords/SyncRecords.h"
#include "cxutil/ErrorInfo.h"
#include "cxuuid/Uuid.h"
#include "scheduler/TaskResults.h"
#include "sync/offload/LoadStatus.h"
#include "tree/TreeMetadata.h"

// The sync's internal results as the interface's records. None fails on valid input; an empty
// task variant throws std::bad_variant_access.
namespace cxcore::sync {

// One file per completed task in order, then one per failed task with its error.
SyncResult transformResults(const TaskResults& results, bool iconsUpdated, const ETag& etag);
FileInfo transformResult(const TaskVariant& task);
FileInfo transformResult(const TaskError& error);
ErrorInfo transformError(cxutil::ErrorInfo&& error);
LoadEntry transformLoadResult(cxsync::LoadEntry&& entry);
std::vector<LoadEntry> transformLoadResults(std::vector<cxsync::LoadEntry>&& entries);
std::vector<std::string> transformLoadResults(std::span<const cxuuid::NodeID> ids);
// Sorted by their bytes, each once. Throws cxuuid::UuidException at the first text that is no
// identifier.
std::vector<cxuuid::NodeID> convertStringsToUuids(std::span<const std::string> texts);

}  // namespace cxcore::sync
