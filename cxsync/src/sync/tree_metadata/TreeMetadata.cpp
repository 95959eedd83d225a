/*
 * Keeps a tree of nodes as a flat map sorted by path, with the identifiers in use held beside it
 * in m_ids. Because the entries below a folder form one range of the map, moving, recycling and
 * listing children all work on such a range. The methods called on a shared tree take the mutex
 * themselves, while the helpers ending in "Locked" expect the caller to hold it. Changes are
 * checked against the map and refused with a CxSyncException or, for removal, a false result.
 */
#include "sync/tree_metadata/TreeMetadata.h"

#include <fmt/format.h>

#include <set>
#include <utility>

#include "cxlog/Assert.h"
#include "cxlog/Log.h"
#include "sync/CxSyncException.h"

namespace cxsync {

namespace {

constexpr std::string_view kTreeMetadataLog = "treeMetadata";

[[noreturn]] void fail(SyncErrorType type, std::string message) {
    throw CxSyncException(type, std::move(message));
}

// The entries strictly below `base`, which are contiguous in byte order: the keys that begin
// with base + "/". Siblings such as "a-b" or "a.txt" sort between "a" and "a/" and are skipped.
// For the root, every entry but the root itself.
template <typename Map>
auto belowRange(Map& nodes, const cxfs::RelativePath& base) {
    auto first = nodes.upper_bound(base);
    if (base.empty()) {
        return std::make_pair(first, nodes.end());
    }
    const std::string prefix = base.utf8() + "/";
    // With base "a" and the keys "a", "a-b", "a/x" and "b", first starts at "a-b"; that sorts
    // before "a/", so it moves on to "a/x", and last then stops at "b".
    while (first != nodes.end() && first->first.utf8() < prefix) {
        ++first;
    }
    auto last = first;
    while (last != nodes.end() && last->first.utf8().starts_with(prefix)) {
        ++last;
    }
    return std::make_pair(first, last);
}

}  // namespace

std::shared_ptr<TreeMetadata> TreeMetadata::create(NodeMap nodes) {
    return std::make_shared<TreeMetadata>(std::move(nodes));
}

// Takes the nodes as they are, without looking for missing parents or repeated identifiers, unlike
// add(), which checks both.
TreeMetadata::TreeMetadata(NodeMap nodes) : m_nodes(std::move(nodes)) {
    for (const auto& [path, node] : m_nodes) {
        m_ids.insert(node.id);
    }
}

TreeMetadata::NodeMap TreeMetadata::getNativeTree() const {
    std::lock_guard lock(m_mutex);
    return m_nodes;
}

void TreeMetadata::readNodes(const std::function<void(const NodeMap&)>& reader) const {
    std::lock_guard lock(m_mutex);
    // Spares the copy getNativeTree() makes, but runs the reader under the mutex: it should be
    // short and must not keep the reference after it returns.
    reader(m_nodes);
}

std::optional<TreeMetadataNode> TreeMetadata::find(const cxfs::RelativePath& path) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(path);
    if (it == m_nodes.end()) {
        return std::nullopt;
    }
    return it->second;
}

void TreeMetadata::updateLocked(const TreeMetadataNode& node) {
    const auto it = m_nodes.find(node.path);
    if (it == m_nodes.end() || it->second.type != node.type || it->second.id != node.id) {
        fail(SyncErrorType::cxSyncNodeNotFound, fmt::format("Node '{}' not found", node.path));
    }
    auto& stored = it->second;
    // Path, type, identifier and the deleted mark of the stored node stay as they are.
    stored.size = node.size;
    stored.modtime = node.modtime;
    stored.checksum = node.checksum;
    stored.url = node.url;
    stored.fileKey = node.fileKey;
}

// Renames a node together with everything below it. The checks come before the first change, so a
// refused move leaves the tree as it was. With equal paths only the node's data is updated.
void TreeMetadata::move(const cxfs::RelativePath& oldPath, const TreeMetadataNode& node) {
    std::lock_guard lock(m_mutex);
    if (oldPath == node.path) {
        updateLocked(node);
        return;
    }
    if (m_nodes.contains(node.path)) {
        fail(SyncErrorType::cxSyncDestinationNodeExists,
             fmt::format("Destination node '{}' already exists", node.path));
    }
    const auto parent = node.path.parent();
    if (!m_nodes.contains(parent)) {
        fail(SyncErrorType::cxSyncParentNodeNotFound,
             fmt::format("Parent node '{}' not found", parent));
    }
    const auto old = m_nodes.find(oldPath);
    if (old == m_nodes.end() || old->second.type != node.type || old->second.id != node.id) {
        fail(SyncErrorType::cxSyncNodeNotFound, fmt::format("Node '{}' not found", oldPath));
    }
    // Either would cut the moved nodes off from the root and corrupt the tree.
    if (oldPath.empty()) {
        fail(SyncErrorType::cxSyncUnexpectedParent, "The root node can not be moved");
    }
    if (oldPath.isDescendantOrSelf(node.path)) {
        fail(SyncErrorType::cxSyncUnexpectedParent,
             fmt::format("Node '{}' can not be moved below itself to '{}'", oldPath, node.path));
    }

    const std::string oldText = oldPath.utf8();
    std::vector<TreeMetadataNode> kept;
    auto takeOver = [&](NodeMap::iterator it) {
        const std::string& key = it->first.utf8();
        // Moving "a/b" to "c" turns the key "a/b/x" into "c" + "/x"; for "a/b" itself the rest is
        // empty and the result is "c".
        cxfs::RelativePath newPath(node.path.utf8() + key.substr(oldText.size()));
        cxlog::log(cxlog::Level::debug, kTreeMetadataLog, "Moved '{}' to '{}'", it->first, newPath);
        TreeMetadataNode moved = std::move(it->second);
        moved.path = std::move(newPath);
        kept.push_back(std::move(moved));
    };
    takeOver(old);
    auto [first, last] = belowRange(m_nodes, oldPath);
    for (auto it = first; it != last; ++it) {
        takeOver(it);
    }
    // The old entries go before the new ones are inserted; m_ids needs no change for them, since
    // the moved nodes keep their identifiers.
    m_nodes.erase(first, last);
    m_nodes.erase(oldPath);
    for (auto& moved : kept) {
        // Only a tree taken over unchecked can hold a node below a free path.
        if (const auto replaced = m_nodes.find(moved.path); replaced != m_nodes.end()) {
            // Drops the identifier of the node about to be overwritten, so that m_ids keeps
            // matching the map.
            m_ids.erase(m_ids.find(replaced->second.id));
        }
        auto key = moved.path;
        m_nodes.insert_or_assign(std::move(key), std::move(moved));
    }
    // The nodes were re-keyed with their old data; this brings in the size, time, checksum, url
    // and key given for the top one.
    updateLocked(node);
}

void TreeMetadata::add(const TreeMetadataNode& node) {
    std::lock_guard lock(m_mutex);
    const auto parentPath = node.path.parent();
    const auto parent = m_nodes.find(parentPath);
    if (parent == m_nodes.end()) {
        fail(SyncErrorType::cxSyncParentNodeNotFound,
             fmt::format("Parent node '{}' not found", parentPath));
    }
    if (parent->second.type != NodeType::directory) {
        fail(SyncErrorType::cxSyncNodeNotDirectory,
             fmt::format("Node '{}' is not a directory", parent->second.path));
    }
    if (parent->second.isDeleted) {
        fail(SyncErrorType::cxSyncParentMarkedAsDeleted,
             fmt::format("Parent node '{}' is marked as deleted", parent->second.path));
    }
    // A taken path is reported as such, even when the identifier is taken too.
    if (m_ids.contains(node.id) && !m_nodes.contains(node.path)) {
        fail(
            SyncErrorType::cxSyncDuplicateIdDetectedForNewNode,
            fmt::format("Duplicate ID '{}' detected for node '{}'", node.id.toString(), node.path));
    }
    if (!m_nodes.emplace(node.path, node).second) {
        fail(SyncErrorType::cxSyncNodeConflict,
             fmt::format("node already exist at destination '{}'", node.path));
    }
    // Reached only after the insert succeeded, so a refused node leaves no identifier behind.
    m_ids.insert(node.id);
    cxlog::log(cxlog::Level::debug, kTreeMetadataLog, "Added '{}' with id '{}'", node.path,
               node.id.toString());
}

// True means the path is not in the tree any more, which includes one that was never there. False
// means the node was kept: the stored one differs from the one given, or it is a folder with
// children, recycled ones included.
bool TreeMetadata::remove(const TreeMetadataNode& node) {
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(node.path);
    if (it == m_nodes.end()) {
        return true;
    }
    if (!(it->second == node)) {
        return false;
    }
    if (it->second.type == NodeType::directory && !childrenLocked(it->second).empty()) {
        return false;
    }
    cxlog::log(cxlog::Level::debug, kTreeMetadataLog, "Removed '{}'", node.path);
    m_ids.erase(m_ids.find(it->second.id));
    m_nodes.erase(it);
    return true;
}

// Sets or clears the deleted mark on each path and everything below it. Paths are handled in the
// order given: with "a" deleted, restoring "a" and then "a/b" works, whereas "a/b" first is
// refused because its parent is still marked. Marks set before a refusal stay.
void TreeMetadata::recycle(const std::vector<cxfs::RelativePath>& paths, bool isDeleted) {
    std::lock_guard lock(m_mutex);
    for (const auto& path : paths) {
        // The root has no parent to restore it into and is never in the recycle bin.
        if (path.empty()) {
            fail(SyncErrorType::cxSyncUnexpectedParent, "The root node can not be recycled");
        }
        const auto parentPath = path.parent();
        const auto parent = m_nodes.find(parentPath);
        if (parent == m_nodes.end() || (!isDeleted && parent->second.isDeleted)) {
            fail(SyncErrorType::cxSyncParentNodeDeleted,
                 fmt::format("Parent node '{}' could not be found or is deleted", parentPath));
        }
        auto mark = [&](TreeMetadataNode& node) {
            cxlog::log(cxlog::Level::debug, kTreeMetadataLog, "Recycled '{}' path", node.path);
            node.isDeleted = isDeleted;
        };
        // A path not in the tree is no error as long as its parent is there.
        if (const auto self = m_nodes.find(path); self != m_nodes.end()) {
            mark(self->second);
        }
        auto [first, last] = belowRange(m_nodes, path);
        for (auto it = first; it != last; ++it) {
            mark(it->second);
        }
    }
}

std::vector<TreeMetadataNode> TreeMetadata::childrenLocked(const TreeMetadataNode& parent) const {
    VEXO_ASSERT(parent.type == NodeType::directory);
    std::vector<TreeMetadataNode> result;
    auto [first, last] = belowRange(m_nodes, parent.path);
    for (auto it = first; it != last; ++it) {
        // The range holds every depth: below "a" it has "a/b" and "a/b/c", and only the first has
        // "a" as its parent.
        if (it->first.parent() == parent.path) {
            result.push_back(it->second);
        }
    }
    return result;
}

std::vector<TreeMetadataNode> TreeMetadata::children(const cxfs::RelativePath& path) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(path);
    if (it == m_nodes.end()) {
        fail(SyncErrorType::cxSyncNodeNotFound, fmt::format("Node '{}' not found", path));
    }
    if (it->second.type != NodeType::directory) {
        fail(SyncErrorType::cxSyncNodeNotDirectory,
             fmt::format("Node '{}' is not a directory", path));
    }
    return childrenLocked(it->second);
}

// Copies in path order, a folder before its content, with recycled nodes included.
std::vector<TreeMetadataNode> TreeMetadata::allNodes() const {
    std::lock_guard lock(m_mutex);
    std::vector<TreeMetadataNode> result;
    result.reserve(m_nodes.size());
    for (const auto& [path, node] : m_nodes) {
        result.push_back(node);
    }
    return result;
}

}  // namespace cxsync
