#pragma once

#include <utility>
#include <vector>

#include "cxfs/Path.h"
#include "cxutil/ErrorInfo.h"
#include "cxuuid/Uuid.h"

namespace cxsync {

// An item whose pin state was not changed; the node id is all zero without a journal record.
struct LoadEntry {
    LoadEntry(cxuuid::NodeID nodeId_, cxutil::ErrorInfo error_)
        : nodeId(nodeId_), error(std::move(error_)) {}

    cxuuid::NodeID nodeId;
    cxutil::ErrorInfo error;
};

// The outcome of one pin-state change, in the order the items were handled.
struct LoadStatus {
    std::vector<cxuuid::NodeID> successful;  // now (or already) carrying the requested state
    std::vector<LoadEntry> ignored;
};

struct LoadMigrationEntry {
    LoadMigrationEntry(cxfs::RelativePath path_, cxutil::ErrorInfo error_)
        : path(std::move(path_)), error(std::move(error_)) {}

    cxfs::RelativePath path;
    cxutil::ErrorInfo error;
};

struct LoadMigration {
    std::vector<cxfs::RelativePath> migrated;
    std::vector<LoadMigrationEntry> failed;
};

}  // namespace cxsync
