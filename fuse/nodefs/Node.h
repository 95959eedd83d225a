/*
 * Sets the interface through which the tree asks a file system for its behaviour, plus an optional
 * one for link changes. Inode::newInode binds a node to its inode through SetInode, before that
 * inode has a mount or a parent. Operations report success through the returned status and hand
 * their results back through reference parameters. TreeWatcher is found by a dynamic_cast on the
 * node, so a node class joins in by also deriving from it, with no registration.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuse/Attr.h"
#include "fuse/Types.h"
#include "nodefs/File.h"

namespace nodefs {

// Forward declarations suffice here, and Inode.h includes this header, so including it back would
// form a cycle.
class FileSystemConnector;
class Inode;

// The behaviour behind one inode of the tree. `file` is the open file of the request, or
// null. Node-creating operations return the new child, already linked into the tree.
class Node {
public:
    virtual ~Node() = default;

    // mask uses the access(2) bits: 4 read, 2 write, 1 execute, and 0 to ask only whether the file
    // exists.
    virtual fuse::Status Access(uint32_t mask, const fuse::Context& ctx) = 0;
    virtual fuse::Status Chmod(File* file, uint32_t perms, const fuse::Context& ctx) = 0;
    virtual fuse::Status Chown(File* file, uint32_t uid, uint32_t gid,
                               const fuse::Context& ctx) = 0;
    virtual fuse::Status Create(std::string_view name, uint32_t flags, uint32_t mode,
                                const fuse::Context& ctx, std::shared_ptr<File>& file,
                                std::shared_ptr<Inode>& child) = 0;
    // Whether the inode may leave the tree once the kernel forgets it.
    virtual bool Deletable() = 0;
    // mode holds fallocate(2) flags here, not permission bits as in Create and Mkdir.
    virtual fuse::Status Fallocate(File* file, uint64_t off, uint64_t size, uint32_t mode,
                                   const fuse::Context& ctx) = 0;
    virtual fuse::Status GetAttr(fuse::Attr& out, File* file, const fuse::Context& ctx) = 0;
    // As with F_GETLK, the answer is a lock that would conflict with lk, or an unlocked type when
    // there is none; nothing is acquired.
    virtual fuse::Status GetLk(File* file, uint64_t owner, const fuse::FileLock& lk,
                               uint32_t flags, fuse::FileLock& out, const fuse::Context& ctx) = 0;
    // The value is returned whole in a growing vector, whereas the raw request has a fixed buffer,
    // so fitting it into that buffer is left to the caller.
    virtual fuse::Status GetXAttr(std::string_view attr, std::vector<std::byte>& value,
                                  const fuse::Context& ctx) = 0;
    virtual Inode* GetInode() = 0;
    // The object this is called on is the directory that receives the name. A linked inode can
    // then have more than one parent, which is why Inode keeps a set of them.
    virtual fuse::Status Link(std::string_view name, Node* existing, const fuse::Context& ctx,
                              std::shared_ptr<Inode>& child) = 0;
    virtual fuse::Status ListXAttr(std::vector<std::string>& names, const fuse::Context& ctx) = 0;
    // Returns attributes together with the child, so a successful lookup needs no separate
    // GetAttr.
    virtual fuse::Status Lookup(fuse::Attr& out, std::string_view name, const fuse::Context& ctx,
                                std::shared_ptr<Inode>& child) = 0;
    virtual fuse::Status Mkdir(std::string_view name, uint32_t mode, const fuse::Context& ctx,
                               std::shared_ptr<Inode>& child) = 0;
    // mode carries the file type as well as the permissions; dev matters only for character and
    // block devices.
    virtual fuse::Status Mknod(std::string_view name, uint32_t mode, uint32_t dev,
                               const fuse::Context& ctx, std::shared_ptr<Inode>& child) = 0;
    virtual void OnForget() = 0;
    virtual void OnMount(FileSystemConnector* connector) = 0;
    virtual void OnUnmount() = 0;
    virtual fuse::Status Open(uint32_t flags, const fuse::Context& ctx,
                              std::shared_ptr<File>& file) = 0;
    // Produces the entire listing in one call rather than page by page.
    virtual fuse::Status OpenDir(const fuse::Context& ctx, std::vector<fuse::DirEntry>& out) = 0;
    virtual fuse::Status Read(File* file, std::span<std::byte> dest, int64_t off,
                              const fuse::Context& ctx, fuse::ReadResult& out) = 0;
    virtual fuse::Status Readlink(const fuse::Context& ctx, std::string& target) = 0;
    virtual fuse::Status RemoveXAttr(std::string_view attr, const fuse::Context& ctx) = 0;
    // flags: 0, RENAME_NOREPLACE (1) or RENAME_EXCHANGE (2).
    virtual fuse::Status Rename(std::string_view oldName, Node* newParent, std::string_view newName,
                                uint32_t flags, const fuse::Context& ctx) = 0;
    virtual fuse::Status Rmdir(std::string_view name, const fuse::Context& ctx) = 0;
    // The pointer is not owning: the inode holds the node, and a strong reference back would keep
    // both alive forever.
    virtual void SetInode(Inode* inode) = 0;
    virtual fuse::Status SetLk(File* file, uint64_t owner, const fuse::FileLock& lk,
                               uint32_t flags, const fuse::Context& ctx) = 0;
    virtual fuse::Status SetLkw(File* file, uint64_t owner, const fuse::FileLock& lk,
                                uint32_t flags, const fuse::Context& ctx) = 0;
    virtual fuse::Status SetXAttr(std::string_view attr, std::span<const std::byte> value,
                                  int flags, const fuse::Context& ctx) = 0;
    // An empty result stands for having no figures to give, since there is no status to return.
    virtual std::optional<fuse::StatfsOut> StatFs() = 0;
    // The order is name, then target, the reverse of the raw Symlink request. Both are string
    // views, so swapped arguments would still compile.
    virtual fuse::Status Symlink(std::string_view name, std::string_view target,
                                 const fuse::Context& ctx, std::shared_ptr<Inode>& child) = 0;
    virtual fuse::Status Truncate(File* file, uint64_t size, const fuse::Context& ctx) = 0;
    virtual fuse::Status Unlink(std::string_view name, const fuse::Context& ctx) = 0;
    // The two times are optional separately, so one can be set without the other.
    virtual fuse::Status Utimens(File* file, const std::optional<fuse::Time>& atime,
                                 const std::optional<fuse::Time>& mtime,
                                 const fuse::Context& ctx) = 0;
    // The byte count is separate from the status so that a short write can be reported.
    virtual fuse::Status Write(File* file, std::span<const std::byte> data, int64_t off,
                               const fuse::Context& ctx, uint32_t& written) = 0;
};

// Optional second interface of a Node: told when its inode is linked into or unlinked from a
// directory of the tree. Called with the tree lock held.
class TreeWatcher {
public:
    virtual ~TreeWatcher() = default;
    // The lock is held exclusively and is not recursive, so calling GetChild, Parent, AddChild or
    // RmChild on an inode of this mount from here would deadlock. Both sides of the link already
    // exist at this point.
    virtual void OnAdd(Inode* parent, std::string_view name) = 0;
    // Runs after both sides of the link are gone, under the same restriction as OnAdd.
    virtual void OnRemove(Inode* parent, std::string_view name) = 0;
};

}  // namespace nodefs
