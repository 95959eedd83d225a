#pragma once

// The progress of one file transfer during a sync run.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cxcore {

// The kind of sync task a transfer or result belongs to, numbered as the interface numbers it.
enum class ActionType : std::int32_t {
    UpdateRemoteTask = 1,
    RemoveRemoteTask = 2,
    AddLocalTask = 3,
    ModifyLocalTask = 4,
    RemoveLocalTask = 5,
};

struct ProgressReport {
    ProgressReport(std::string path, std::string nodeId, std::int64_t fileSizeBytes,
                   double progressPercent, ActionType action)
        : path(std::move(path)),
          nodeId(std::move(nodeId)),
          fileSizeBytes(fileSizeBytes),
          progressPercent(progressPercent),
          action(action) {}

    std::string path;
    std::string nodeId;
    std::int64_t fileSizeBytes;
    double progressPercent;
    ActionType action;
};

}  // namespace cxcore
