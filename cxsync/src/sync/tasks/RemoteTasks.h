/*
 * Defines the tasks that carry remote changes to the local side: one holds the metadata of a
 * remote node, the other the journal record of an item that is gone. Neither adds mutable state of
 * its own, so their fields are read without a lock.
 */
#pragma once

#include <memory>
#include <string>

#include "sync/TreeMetadataNode.h"
#include "sync/journal/Records.h"
#include "sync/tasks/BaseSyncTask.h"

namespace cxsync {

// A remote item that is new or changed.
class UpdateRemoteTask final : public BaseSyncTask {
public:
    static std::shared_ptr<UpdateRemoteTask> create(const cxuuid::LockerID& lockerId,
                                                    TreeMetadataNode nodeInfo);

    // Refers into node_info, so the reference is valid only as long as the task lives; keep the
    // shared pointer or copy the path.
    const cxfs::RelativePath& path() const override { return node_info.path; }
    const cxuuid::NodeID& nodeId() const override { return node_info.id; }
    std::string toString() const override;

    const TreeMetadataNode node_info;

private:
    UpdateRemoteTask(const cxuuid::LockerID& lockerId, TreeMetadataNode nodeInfo);
};

// An item removed from the remote tree.
class RemoveRemoteTask final : public BaseSyncTask {
public:
    static std::shared_ptr<RemoveRemoteTask> create(const cxuuid::LockerID& lockerId,
                                                    journal::FileRecord predecessor);

    const cxfs::RelativePath& path() const override { return predecessor.path; }
    const cxuuid::NodeID& nodeId() const override { return predecessor.node_id; }
    std::string toString() const override;

    const journal::FileRecord predecessor;

private:
    RemoveRemoteTask(const cxuuid::LockerID& lockerId, journal::FileRecord predecessor);
};

using UpdateRemoteTaskPtr = std::shared_ptr<UpdateRemoteTask>;
using RemoveRemoteTaskPtr = std::shared_ptr<RemoveRemoteTask>;

}  // namespace cxsync
