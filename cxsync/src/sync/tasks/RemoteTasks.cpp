/*
 * Builds the tasks for changes found on the remote side and renders their text through describe().
 * Both constructors move their argument into a const field, from which path() and nodeId() later
 * answer.
 */
#include "sync/tasks/RemoteTasks.h"

#include <fmt/format.h>

#include <utility>

namespace cxsync {

UpdateRemoteTask::UpdateRemoteTask(const cxuuid::LockerID& lockerId, TreeMetadataNode nodeInfo)
    : BaseSyncTask(lockerId), node_info(std::move(nodeInfo)) {}

std::shared_ptr<UpdateRemoteTask> UpdateRemoteTask::create(const cxuuid::LockerID& lockerId,
                                                           TreeMetadataNode nodeInfo) {
    // new is needed since std::make_shared can not reach the private constructor.
    return std::shared_ptr<UpdateRemoteTask>(new UpdateRemoteTask(lockerId, std::move(nodeInfo)));
}

std::string UpdateRemoteTask::toString() const {
    // Qualified so that the namespace's function for the type is found instead of this member.
    return describe("UpdateRemote", cxsync::toString(node_info.type));
}

RemoveRemoteTask::RemoveRemoteTask(const cxuuid::LockerID& lockerId,
                                   journal::FileRecord predecessor_)
    : BaseSyncTask(lockerId), predecessor(std::move(predecessor_)) {}

std::shared_ptr<RemoveRemoteTask> RemoveRemoteTask::create(const cxuuid::LockerID& lockerId,
                                                           journal::FileRecord predecessor) {
    return std::shared_ptr<RemoveRemoteTask>(
        new RemoveRemoteTask(lockerId, std::move(predecessor)));
}

std::string RemoveRemoteTask::toString() const {
    return describe("RemoveRemote", cxsync::toString(predecessor.file_type));
}

}  // namespace cxsync
