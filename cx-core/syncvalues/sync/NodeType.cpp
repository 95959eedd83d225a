/*
 * Converts between NodeType and its two texts, which are compared exactly, so "File" is rejected
 * just as an empty text is.
 */
#include "sync/NodeType.h"

#include <stdexcept>
#include <string>

namespace cxsync {
namespace {
constexpr std::string_view kFile = "file";
constexpr std::string_view kDirectory = "directory";
}  // namespace

std::string_view toString(NodeType type) noexcept {
    // Any value other than directory, even an unlisted one, gives "file".
    return type == NodeType::directory ? kDirectory : kFile;
}

bool nodeTypeExist(std::string_view text) noexcept {
    return text == kFile || text == kDirectory;
}

NodeType toNodeType(std::string_view text) {
    if (text == kFile) {
        return NodeType::file;
    }
    if (text == kDirectory) {
        return NodeType::directory;
    }
    throw std::invalid_argument("unknown node type '" + std::string(text) + "'");
}

}  // namespace cxsync
