/*
 * Groups the local and the remote task pointers into one variant per side, so that code can hold
 * either kind of change by value while the task itself stays shared.
 */
#pragma once

#include <string>
#include <variant>

#include "sync/tasks/LocalTasks.h"
#include "sync/tasks/RemoteTasks.h"

namespace cxsync {

using LocalTaskVariant = std::variant<AddLocalTaskPtr, ModifyLocalTaskPtr, RemoveLocalTaskPtr>;
using RemoteTaskVariant = std::variant<UpdateRemoteTaskPtr, RemoveRemoteTaskPtr>;

// The text of the task held.
std::string toString(const LocalTaskVariant& task);
std::string toString(const RemoteTaskVariant& task);

}  // namespace cxsync
