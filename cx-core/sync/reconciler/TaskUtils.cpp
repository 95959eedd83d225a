/*
 * Gives each concrete task type the same three questions, whether it is a file, how large it is
 * and which action it stands for, although the types keep the answers in different members. The
 * variant templates of the header unwrap a task and land in these overloads, so a new task type
 * needs one in each group that is used on it.
 */
#include "reconciler/TaskUtils.h"

namespace cxcore::utils {

bool isFile(const cxsync::UpdateRemoteTask& task) {
    return task.node_info.type == cxsync::NodeType::file;
}
// A removal carries no node or local item here; what is known comes from its predecessor record.
bool isFile(const cxsync::RemoveRemoteTask& task) {
    return task.predecessor.file_type == cxsync::NodeType::file;
}
bool isFile(const cxsync::AddLocalTask& task) { return task.file_info.isFile(); }
bool isFile(const cxsync::ModifyLocalTask& task) { return task.file_info.isFile(); }
bool isFile(const cxsync::RemoveLocalTask& task) {
    return task.predecessor.file_type == cxsync::NodeType::file;
}

std::uint64_t fileSize(const cxsync::UpdateRemoteTask& task) { return task.node_info.size.get(); }
std::uint64_t fileSize(const cxsync::RemoveRemoteTask& task) {
    return task.predecessor.file_size.get();
}
std::uint64_t fileSize(const cxsync::AddLocalTask& task) { return task.file_info.size.get(); }
std::uint64_t fileSize(const cxsync::ModifyLocalTask& task) { return task.file_info.size.get(); }
std::uint64_t fileSize(const cxsync::RemoveLocalTask& task) {
    return task.predecessor.file_size.get();
}

// The parameter is unnamed because its type alone decides the result; nothing is read from the
// task.
ActionType actionType(const cxsync::UpdateRemoteTask&) { return ActionType::UpdateRemoteTask; }
ActionType actionType(const cxsync::RemoveRemoteTask&) { return ActionType::RemoveRemoteTask; }
ActionType actionType(const cxsync::AddLocalTask&) { return ActionType::AddLocalTask; }
ActionType actionType(const cxsync::ModifyLocalTask&) { return ActionType::ModifyLocalTask; }
ActionType actionType(const cxsync::RemoveLocalTask&) { return ActionType::RemoveLocalTask; }

}  // namespace cxcore::utils
