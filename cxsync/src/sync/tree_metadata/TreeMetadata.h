#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "cxfs/Path.h"
#include "sync/TreeMetadataNode.h"

namespace cxsync {

// The in-memory form of one locker's remote tree: one node per path, ordered by the byte order of
// the path text (a directory before everything below it).
//
// Changing operations keep: keys equal their node's path, identifiers are unique, and every node
// but the root (the empty path) has a node at its parent path. A tree made from a map takes it
// over unchecked.
//
// Errors are CxSyncException (category 4); a failed add, move or children leaves the tree as it
// was. Thread safety: one mutex per tree guards every operation; results are copies.
class TreeMetadata {
public:
    using NodeMap = std::map<cxfs::RelativePath, TreeMetadataNode>;

    static std::shared_ptr<TreeMetadata> create(NodeMap nodes);
    explicit TreeMetadata(NodeMap nodes);
    virtual ~TreeMetadata() = default;
    TreeMetadata(const TreeMetadata&) = delete;
    TreeMetadata& operator=(const TreeMetadata&) = delete;

    virtual NodeMap getNativeTree() const;
    // Lets `reader` look at the nodes under the tree's lock, without the copy getNativeTree
    // makes of a large tree. `reader` must not call back into this tree.
    void readNodes(const std::function<void(const NodeMap&)>& reader) const;
    virtual std::optional<TreeMetadataNode> find(const cxfs::RelativePath& path) const;
    // Moves the node at `oldPath`, with everything below it, to `node.path`, then takes over the
    // node's size, mtime, checksum, url and file key. Throws 54 (destination taken), 51 (no
    // parent), 50 (no such node, or another type or id), 31 (the root, or a move below itself).
    virtual void move(const cxfs::RelativePath& oldPath, const TreeMetadataNode& node);
    // Throws 51, 55 (parent not a directory), 52 (parent deleted), 57 (id taken elsewhere),
    // 58 (path taken).
    virtual void add(const TreeMetadataNode& node);
    // True when no node is at the path any more: false (and nothing changed) when the stored node
    // differs from `node` in any field, or is a directory that still has children.
    virtual bool remove(const TreeMetadataNode& node);
    // Sets the deleted flag of every node at or below each path, in order. Throws 53 when a
    // path's parent is missing, or deleted while restoring (earlier paths stay changed), and 31
    // for the root.
    virtual void recycle(const std::vector<cxfs::RelativePath>& paths, bool isDeleted);
    // The direct children, in path order. Throws 50 (no node) or 55 (not a directory).
    virtual std::vector<TreeMetadataNode> children(const cxfs::RelativePath& path) const;
    virtual std::vector<TreeMetadataNode> allNodes() const;

private:
    std::vector<TreeMetadataNode> childrenLocked(const TreeMetadataNode& parent) const;
    void updateLocked(const TreeMetadataNode& node);

    mutable std::mutex m_mutex;
    NodeMap m_nodes;
    // The identifiers of m_nodes, so that an add checks them without walking the tree: a first
    // sync adds every file. Moves keep identifiers; add and remove change both.
    std::multiset<cxuuid::NodeID> m_ids;
};

}  // namespace cxsync
