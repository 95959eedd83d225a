/*
 * Declares the adapter for one mount and the node type that does its work. PathNodeFs holds what
 * the nodes share: the file system, the options, the debug flag and the map of inode numbers. Each
 * PathInode points back to it and to its inode, works out its path from the tree when an operation
 * needs one, and passes the call on. SetInode has to run before any operation that uses the path,
 * since the walk starts at that inode. The back pointers do not own, so a PathNodeFs must outlive
 * the use of its nodes.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "nodefs/FileSystemConnector.h"
#include "nodefs/Inode.h"
#include "nodefs/Node.h"
#include "pathfs/FileSystem.h"

namespace pathfs {

// PathNodeFs refers to the node type by pointer before the class is defined, and the class needs
// PathNodeFs in turn.
class PathInode;

// Passed at construction and copied, so changing the caller's struct afterwards has no effect on
// the mount.
struct PathNodeFsOptions {
    // Recognise hard links by the inode numbers the file system reports.
    bool ClientInodes = false;
};

// Adapts a path-based FileSystem to the inode tree: one per mount.
class PathNodeFs {
public:
    // `fs` must outlive the PathNodeFs.
    PathNodeFs(FileSystem* fs, const PathNodeFsOptions* opts);
    ~PathNodeFs();

    // Switches the path logging and the wrapping of opened files in PathInode. The file system's
    // own SetDebug is not called from here.
    void SetDebug(bool debug) { m_debug = debug; }
    [[nodiscard]] bool debug() const { return m_debug; }
    // The file system's own name, or its class name when it does not override String.
    [[nodiscard]] std::string String() const;
    // The root node, to be handed to the connector.
    [[nodiscard]] std::shared_ptr<nodefs::Node> Root() const;
    // Null until the root node's OnMount has run.
    [[nodiscard]] nodefs::FileSystemConnector* Connector() const { return m_connector; }
    [[nodiscard]] FileSystem* fs() const { return m_fs; }

private:
    // Nodes reach directly into the map, its lock and the options below.
    friend class PathInode;

    bool m_debug = false;
    // Not owned; the nodes hold the same pointer.
    FileSystem* m_fs;
    std::shared_ptr<PathInode> m_root;
    nodefs::FileSystemConnector* m_connector = nullptr;
    // Guards m_clientInodeMap and the m_clientInode of the nodes. It is not recursive and the tree
    // callbacks take it, so release it before adding or removing children.
    std::shared_mutex m_pathLock;
    // A map entry. The count starts at 1, rises when findChild attaches another name and falls in
    // OnRemove; the entry is erased when it reaches 0.
    struct RefCountedInode {
        // Does not keep the node alive, so OnForget must erase the entry.
        PathInode* node;
        int refCount;
    };
    // Keyed by the inode number the file system reports. It holds non-directories only and stays
    // empty unless ClientInodes is on.
    std::unordered_map<uint64_t, RefCountedInode> m_clientInodeMap;
    PathNodeFsOptions m_options;
};

// Convenience for the mount sequence.
std::unique_ptr<PathNodeFs> MakePathNodeFs(FileSystem* fs, const PathNodeFsOptions* opts);

// The Node of one inode: computes its path from the tree on every call.
class PathInode : public nodefs::Node, public nodefs::TreeWatcher {
public:
    // Stores the pointers without using them, which lets PathNodeFs create its root node while it
    // is still being constructed.
    PathInode(PathNodeFs* pathFs, FileSystem* fs) : m_pathFs(pathFs), m_fs(fs) {}

    // "" for the root, "a/b" below it; ".deleted.node{<handle>}" when cut off from the root.
    // That name is only for messages: path operations on such a node answer ENOENT.
    std::string GetPath();

    fuse::Status Access(uint32_t mask, const fuse::Context& ctx) override;
    fuse::Status Chmod(nodefs::File* file, uint32_t perms, const fuse::Context& ctx) override;
    fuse::Status Chown(nodefs::File* file, uint32_t uid, uint32_t gid,
                       const fuse::Context& ctx) override;
    fuse::Status Create(std::string_view name, uint32_t flags, uint32_t mode,
                        const fuse::Context& ctx, std::shared_ptr<nodefs::File>& file,
                        std::shared_ptr<nodefs::Inode>& child) override;
    bool Deletable() override { return true; }
    fuse::Status Fallocate(nodefs::File* file, uint64_t off, uint64_t size, uint32_t mode,
                           const fuse::Context& ctx) override;
    fuse::Status GetAttr(fuse::Attr& out, nodefs::File* file, const fuse::Context& ctx) override;
    fuse::Status GetLk(nodefs::File* file, uint64_t owner, const fuse::FileLock& lk,
                       uint32_t flags, fuse::FileLock& out, const fuse::Context& ctx) override;
    fuse::Status GetXAttr(std::string_view attr, std::vector<std::byte>& value,
                          const fuse::Context& ctx) override;
    // Null until SetInode has been called.
    nodefs::Inode* GetInode() override { return m_inode; }
    fuse::Status Link(std::string_view name, nodefs::Node* existing, const fuse::Context& ctx,
                      std::shared_ptr<nodefs::Inode>& child) override;
    fuse::Status ListXAttr(std::vector<std::string>& names, const fuse::Context& ctx) override;
    fuse::Status Lookup(fuse::Attr& out, std::string_view name, const fuse::Context& ctx,
                        std::shared_ptr<nodefs::Inode>& child) override;
    fuse::Status Mkdir(std::string_view name, uint32_t mode, const fuse::Context& ctx,
                       std::shared_ptr<nodefs::Inode>& child) override;
    fuse::Status Mknod(std::string_view name, uint32_t mode, uint32_t dev,
                       const fuse::Context& ctx, std::shared_ptr<nodefs::Inode>& child) override;
    void OnForget() override;
    void OnMount(nodefs::FileSystemConnector* connector) override;
    void OnUnmount() override {}
    fuse::Status Open(uint32_t flags, const fuse::Context& ctx,
                      std::shared_ptr<nodefs::File>& file) override;
    fuse::Status OpenDir(const fuse::Context& ctx, std::vector<fuse::DirEntry>& out) override;
    fuse::Status Read(nodefs::File* file, std::span<std::byte> dest, int64_t off,
                      const fuse::Context& ctx, fuse::ReadResult& out) override;
    fuse::Status Readlink(const fuse::Context& ctx, std::string& target) override;
    fuse::Status RemoveXAttr(std::string_view attr, const fuse::Context& ctx) override;
    fuse::Status Rename(std::string_view oldName, nodefs::Node* newParent, std::string_view newName,
                        uint32_t flags, const fuse::Context& ctx) override;
    fuse::Status Rmdir(std::string_view name, const fuse::Context& ctx) override;
    // Links the node to its place in the tree. The pointer is not owned.
    void SetInode(nodefs::Inode* inode) override { m_inode = inode; }
    fuse::Status SetLk(nodefs::File* file, uint64_t owner, const fuse::FileLock& lk,
                       uint32_t flags, const fuse::Context& ctx) override;
    fuse::Status SetLkw(nodefs::File* file, uint64_t owner, const fuse::FileLock& lk,
                        uint32_t flags, const fuse::Context& ctx) override;
    fuse::Status SetXAttr(std::string_view attr, std::span<const std::byte> value, int flags,
                          const fuse::Context& ctx) override;
    std::optional<fuse::StatfsOut> StatFs() override;
    fuse::Status Symlink(std::string_view name, std::string_view target,
                         const fuse::Context& ctx, std::shared_ptr<nodefs::Inode>& child) override;
    fuse::Status Truncate(nodefs::File* file, uint64_t size, const fuse::Context& ctx) override;
    fuse::Status Unlink(std::string_view name, const fuse::Context& ctx) override;
    fuse::Status Utimens(nodefs::File* file, const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime,
                         const fuse::Context& ctx) override;
    fuse::Status Write(nodefs::File* file, std::span<const std::byte> data, int64_t off,
                       const fuse::Context& ctx, uint32_t& written) override;

    // Nothing to count here: findChild raises the count itself when it attaches another name.
    void OnAdd(nodefs::Inode*, std::string_view) override {}
    void OnRemove(nodefs::Inode* parent, std::string_view name) override;

private:
    // The node's path, or none when it is cut off from the root.
    std::optional<std::string> reachablePath();
    // Path of `name` below this node, or none when this node is cut off. An empty name or "."
    // gives the node's own path.
    std::optional<std::string> childPath(std::string_view name);
    // Adds a new inode backed by a new PathInode. Callers do this after the file system has
    // reported success, so the tree does not show entries that failed.
    std::shared_ptr<nodefs::Inode> createChild(std::string_view name, bool isDir);
    // Reuses the inode known under attr.Ino or creates one. `fullPath` serves only the log
    // message.
    std::shared_ptr<nodefs::Inode> findChild(const fuse::Attr& attr, std::string_view name,
                                             const std::string& fullPath);
    // Takes m_pathLock itself, so it must not be called with the lock held.
    void setClientInode(uint64_t ino);
    // Runs `op` on the given file, then on the write-capable open files, then on the path.
    template <typename FileOp, typename PathOp>
    fuse::Status fileFirst(nodefs::File* file, FileOp fileOp, PathOp pathOp);

    PathNodeFs* m_pathFs;
    FileSystem* m_fs;
    // 0 means that no number is known. Read and written under m_pathLock.
    uint64_t m_clientInode = 0;
    nodefs::Inode* m_inode = nullptr;
};

}  // namespace pathfs
