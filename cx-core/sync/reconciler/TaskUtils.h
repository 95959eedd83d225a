#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "context/TaskVariant.h"
#include "cxfs/Path.h"
#include "cxrecords/ProgressReport.h"
#include "cxuuid/Uuid.h"

// What the scheduler, the results and the progress subscriber read of a task, whatever its kind.
namespace cxcore::utils {

// Whether the task concerns a file: the remote node's type for an update, the journal record's
// type for a removal, the local item's type for an add or a change.
bool isFile(const cxsync::UpdateRemoteTask& task);
bool isFile(const cxsync::RemoveRemoteTask& task);
bool isFile(const cxsync::AddLocalTask& task);
bool isFile(const cxsync::ModifyLocalTask& task);
bool isFile(const cxsync::RemoveLocalTask& task);

// The file size of the same source as isFile.
std::uint64_t fileSize(const cxsync::UpdateRemoteTask& task);
std::uint64_t fileSize(const cxsync::RemoveRemoteTask& task);
std::uint64_t fileSize(const cxsync::AddLocalTask& task);
std::uint64_t fileSize(const cxsync::ModifyLocalTask& task);
std::uint64_t fileSize(const cxsync::RemoveLocalTask& task);

ActionType actionType(const cxsync::UpdateRemoteTask& task);
ActionType actionType(const cxsync::RemoveRemoteTask& task);
ActionType actionType(const cxsync::AddLocalTask& task);
ActionType actionType(const cxsync::ModifyLocalTask& task);
ActionType actionType(const cxsync::RemoveLocalTask& task);

// Any task variant, of one side or of either: apply `function` to the task it holds.
// An empty variant throws std::bad_variant_access.
template <typename Function>
decltype(auto) visitTask(const cxsync::RemoteTaskVariant& task, Function&& function) {
    return std::visit([&](const auto& ptr) -> decltype(auto) { return function(*ptr); }, task);
}
template <typename Function>
decltype(auto) visitTask(const cxsync::LocalTaskVariant& task, Function&& function) {
    return std::visit([&](const auto& ptr) -> decltype(auto) { return function(*ptr); }, task);
}
template <typename Function>
decltype(auto) visitTask(const sync::TaskVariant& task, Function&& function) {
    return std::visit(
        [&](const auto& side) -> decltype(auto) { return visitTask(side, function); }, task);
}

template <typename Variant>
bool isFile(const Variant& task) {
    return visitTask(task, [](const auto& held) { return isFile(held); });
}

template <typename Variant>
const cxfs::RelativePath& getPath(const Variant& task) {
    return visitTask(task, [](const auto& held) -> const cxfs::RelativePath& {
        return held.path();
    });
}

template <typename Variant>
std::string toString(const Variant& task) {
    return visitTask(task, [](const auto& held) { return held.toString(); });
}

}  // namespace cxcore::utils
