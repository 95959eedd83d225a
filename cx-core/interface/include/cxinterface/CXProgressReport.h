#pragma once

// The progress of one file transfer during a sync run.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The kind of sync task a transfer or result belongs to. Other values pass the conversions
// unchanged.
enum class CXActionType : std::int64_t {
    UpdateRemoteTask = 1,
    RemoveRemoteTask = 2,
    AddLocalTask = 3,
    ModifyLocalTask = 4,
    RemoveLocalTask = 5,
};

struct CXProgressReport {
    CXProgressReport(std::string path, std::string nodeId, std::int64_t fileSizeBytes,
                     double progressPercent, CXActionType action)
        : path(std::move(path)),
          nodeId(std::move(nodeId)),
          fileSizeBytes(fileSizeBytes),
          progressPercent(progressPercent),
          action(action) {}

    std::string description() const;

    std::string path;
    std::string nodeId;
    std::int64_t fileSizeBytes;
    double progressPercent;
    CXActionType action;
};
