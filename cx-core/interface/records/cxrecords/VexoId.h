#pragma once

// A file inside a cloud locker: the locker id and the node id, both UUID texts.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cxcore {

struct VexoId {
    VexoId(std::string lockerId, std::string nodeId)
        : lockerId(std::move(lockerId)), nodeId(std::move(nodeId)) {}

    std::string lockerId;
    std::string nodeId;
};

}  // namespace cxcore
