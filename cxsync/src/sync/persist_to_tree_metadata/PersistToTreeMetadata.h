#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cxfs/Path.h"
#include "sync/TreeMetadataNode.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync {

namespace journal {
class Journal;
}

// One update task, built from the remote node, for each path whose journal record names a node of
// the remote snapshot, in the set's order; so that the scheduler loads or offloads the content as
// the pin state asks. A path without record or without remote node is logged and skipped.
// Journal errors (SQLite::Exception) pass to the caller.
std::vector<RemoteTaskVariant> rescheduleRemoteTasks(
    const std::set<cxfs::RelativePath>& paths, const std::shared_ptr<journal::Journal>& journal,
    const std::map<cxuuid::NodeID, TreeMetadataNode>& remoteSnapshot);

}  // namespace cxsync
