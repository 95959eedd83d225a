#pragma once

#include <cstdint>
#include <string_view>

namespace cxsync {

enum class NodeType : std::int32_t {
    file = 0,
    directory = 1,
};

// "file" or "directory".
std::string_view toString(NodeType type) noexcept;
bool nodeTypeExist(std::string_view text) noexcept;
// Throws std::invalid_argument for a text that nodeTypeExist rejects.
NodeType toNodeType(std::string_view text);

}  // namespace cxsync
