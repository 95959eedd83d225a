#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cxfs/Path.h"
#include "sync/TreeMetadataNode.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync {

class TreeMetadata;

namespace journal {
class DelayedJournal;
class Journal;
}  // namespace journal

// Publishes one pushed local task: writes its node into the in-memory tree and its record into
// the delayed journal (committed with the whole sync), and after an add or a change stamps the
// item's cloud identity into its attribute (a failure there is only logged).
//
// Returns false when the tree could not be cleaned of everything the task replaces (a node that
// no longer matches the journal stays), or a folder changed without a move, which asks for
// another sync pass. The predecessor's journal records are deleted in any case, so a node left in
// the tree comes back as a remote update and nothing is lost.
//
// Throws CxSyncException 70 (a file without a complete upload result), 71 (no checksum), 72 (the
// new parent is no live folder of the tree), 73 (the journal record changed since discovery), 74
// (file became folder or the other way); these come before any change. Errors of the tree and
// the journal pass through, leaving earlier steps in place. The caller serialises calls.
bool persistToTreeMetadata(LocalTaskVariant task,
                           const std::shared_ptr<journal::DelayedJournal>& journal,
                           const std::shared_ptr<TreeMetadata>& tree);

// One update task, built from the remote node, for each path whose journal record names a node of
// the remote snapshot, in the set's order; so that the scheduler loads or offloads the content as
// the pin state asks. A path without record or without remote node is logged and skipped.
// Journal errors (SQLite::Exception) pass to the caller.
std::vector<RemoteTaskVariant> rescheduleRemoteTasks(
    const std::set<cxfs::RelativePath>& paths, const std::shared_ptr<journal::Journal>& journal,
    const std::map<cxuuid::NodeID, TreeMetadataNode>& remoteSnapshot);

}  // namespace cxsync
