/*
 * Serves node operations by turning an inode's place in the tree into a path and calling the
 * FileSystem with it. A name operation builds the child's path, calls the file system and changes
 * the tree only after success; an operation on an open file goes to the file first where it can.
 * Nodes share one map from reported inode numbers to nodes, which lets two names of one file share
 * an inode. That map and the nodes' own numbers are guarded by m_pathLock, which is released
 * before children are added or removed.
 */
#include "pathfs/PathNodeFs.h"

#include <cxxabi.h>

#include <cerrno>
#include <mutex>
#include <typeinfo>

#include "fuse/Log.h"

namespace pathfs {

using fuse::Status;

// The root node receives `this` before construction has finished, which works because the
// PathInode constructor just stores the pointer. The options are copied, so the caller's struct
// need not live on; a null `opts` keeps the defaults.
PathNodeFs::PathNodeFs(FileSystem* fs, const PathNodeFsOptions* opts)
    : m_fs(fs), m_root(std::make_shared<PathInode>(this, fs)) {
    if (opts != nullptr) {
        m_options = *opts;
    }
}

PathNodeFs::~PathNodeFs() = default;

std::unique_ptr<PathNodeFs> MakePathNodeFs(FileSystem* fs, const PathNodeFsOptions* opts) {
    return std::make_unique<PathNodeFs>(fs, opts);
}

std::string PathNodeFs::String() const {
    std::string name = m_fs->String();
    // This text means that the class did not override String, so the name of its dynamic type is
    // used. A plain DefaultFileSystem, for example, shows as "pathfs::DefaultFileSystem".
    if (name == "defaultFileSystem") {
        int st = 0;
        // With a null buffer, __cxa_demangle allocates the result with malloc, so it must be
        // released with free. Status 0 means success; otherwise the raw type name is used, and
        // freeing a null pointer does nothing.
        char* d = abi::__cxa_demangle(typeid(*m_fs).name(), nullptr, nullptr, &st);
        name = st == 0 && d ? d : typeid(*m_fs).name();
        std::free(d);
        while (!name.empty() && name.front() == '*') {
            name.erase(0, 1);
        }
    }
    return name;
}

std::shared_ptr<nodefs::Node> PathNodeFs::Root() const {
    return m_root;
}

// A node cut off from the root (unlinked while open) has no path: its fallback name must never
// reach a real entry of that name, so path operations on it answer ENOENT.
#define CX_PATH(var, expr)        \
    const auto var##Opt = (expr); \
    if (!var##Opt) {              \
        return ENOENT;            \
    }                             \
    const std::string& var = *var##Opt;

std::string PathInode::GetPath() {
    if (auto p = reachablePath()) {
        return std::move(*p);
    }
    return ".deleted." + m_inode->String();
}

std::optional<std::string> PathInode::reachablePath() {
    // The root is the empty path and needs no walk up the tree.
    if (m_inode == m_pathFs->m_root->m_inode) {
        return std::string();
    }
    std::vector<std::string> names;
    names.reserve(10);
    // Owns the ancestor that `n` points to. Without it, that inode could be destroyed by another
    // thread between two steps of the walk.
    std::shared_ptr<nodefs::Inode> keep;
    nodefs::Inode* n = m_inode;
    while (n != nullptr) {
        auto p = n->Parent();
        if (!p) {
            break;
        }
        // Names are gathered from the leaf upwards, so the loop that builds the path runs over
        // them in reverse.
        names.push_back(std::move(p->second));
        keep = std::move(p->first);
        n = keep.get();
    }
    // Room for the names plus one '/' between neighbours. For "c", "b", "a" that is 2 + 3 = 5
    // characters, the length of "a/b/c". An empty list is handled apart because size() - 1 would
    // wrap around.
    size_t len = names.empty() ? 0 : names.size() - 1;
    for (const auto& s : names) {
        len += s.size();
    }
    std::string path;
    path.reserve(len);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) {
            path.push_back('/');
        }
        path += *it;
    }
    if (m_pathFs->m_debug) {
        fuse::Log("Inode = {} ({})", fuse::Quote(path), m_fs->String());
    }
    // The walk also ends at the top of a detached branch. Only one that ends at this mount's root
    // yields a valid path; otherwise the names gathered could match an unrelated real entry.
    if (n == m_pathFs->m_root->m_inode) {
        return path;
    }
    return std::nullopt;
}

// Joins a name to this node's path and gives none when the node itself has no path. Under "a/b"
// the name "c" gives "a/b/c"; under the root "/c" gives "c", since paths carry no leading '/'.
std::optional<std::string> PathInode::childPath(std::string_view name) {
    std::optional<std::string> parent = reachablePath();
    if (!parent) {
        return std::nullopt;
    }
    const std::string& p = *parent;
    std::string_view n = name;
    while (!n.empty() && n.front() == '/') {
        n.remove_prefix(1);
    }
    // An empty name or "." stands for the directory itself, so "a/b" stays "a/b" with no trailing
    // separator.
    if (n.empty() || n == ".") {
        return p;
    }
    return p.empty() ? std::string(n) : p + "/" + std::string(n);
}

// Makes a fresh node for the name without looking for a hard link. The node starts with client
// inode number 0 until one is assigned to it.
std::shared_ptr<nodefs::Inode> PathInode::createChild(std::string_view name, bool isDir) {
    auto node = std::make_shared<PathInode>(m_pathFs, m_fs);
    return m_inode->NewChild(name, isDir, node);
}

// The first nonzero number a node gets here stays, as later calls find m_clientInode already set.
// Directories are left out, and so is everything when ClientInodes is off, which keeps the map
// empty then. The new entry starts with a count of 1 for the name at hand.
void PathInode::setClientInode(uint64_t ino) {
    std::unique_lock lock(m_pathFs->m_pathLock);
    if (ino != 0 && m_clientInode == 0 && m_pathFs->m_options.ClientInodes && !m_inode->IsDir()) {
        m_clientInode = ino;
        m_pathFs->m_clientInodeMap[ino] = {this, 1};
    }
}

void PathInode::OnRemove(nodefs::Inode*, std::string_view) {
    std::unique_lock lock(m_pathFs->m_pathLock);
    if (m_clientInode == 0 || !m_pathFs->m_options.ClientInodes || m_inode->IsDir()) {
        return;
    }
    // The entry may belong to another node with the same number, so the owner is checked before
    // the count is lowered. With a count of 2 the first removal leaves 1 and the entry stays; the
    // second reaches 0 and erases it.
    auto it = m_pathFs->m_clientInodeMap.find(m_clientInode);
    if (it != m_pathFs->m_clientInodeMap.end() && it->second.node == this &&
        --it->second.refCount <= 0) {
        m_pathFs->m_clientInodeMap.erase(it);
    }
}

void PathInode::OnForget() {
    std::unique_lock lock(m_pathFs->m_pathLock);
    if (m_clientInode == 0 || !m_pathFs->m_options.ClientInodes || m_inode->IsDir()) {
        return;
    }
    // The entry goes whatever its count is, because the map holds a raw pointer that must not be
    // followed once the node is gone. An entry that now belongs to another node is left in place.
    auto it = m_pathFs->m_clientInodeMap.find(m_clientInode);
    if (it != m_pathFs->m_clientInodeMap.end() && it->second.node == this) {
        m_pathFs->m_clientInodeMap.erase(it);
    }
}

void PathInode::OnMount(nodefs::FileSystemConnector* connector) {
    // Stored first, so that the file system can already use Connector() inside its OnMount.
    m_pathFs->m_connector = connector;
    m_fs->OnMount(m_pathFs);
}

// Gives the name an inode: the one already known under the reported number, or a new one. If
// number 42 is in the map, the new name is attached to that inode and its count goes from 1 to 2.
std::shared_ptr<nodefs::Inode> PathInode::findChild(const fuse::Attr& attr, std::string_view name,
                                                    const std::string& fullPath) {
    if (attr.Ino > 0) {
        PathInode* found = nullptr;
        {
            std::unique_lock lock(m_pathFs->m_pathLock);
            auto it = m_pathFs->m_clientInodeMap.find(attr.Ino);
            if (it != m_pathFs->m_clientInodeMap.end()) {
                found = it->second.node;
                ++it->second.refCount;
                // A link count of 1 contradicts a second name for the same number. This is only
                // logged; the inode is shared all the same.
                if (attr.Nlink == 1) {
                    fuse::Log("Found linked inode, but Nlink == 1, ino={}, fullPath={}", attr.Ino,
                              fuse::Quote(fullPath));
                }
            }
        }
        if (found != nullptr) {
            // The tree is changed outside the locked block because OnRemove and OnForget take the
            // same lock, which is not recursive.
            auto inode = found->m_inode->shared_from_this();
            m_inode->AddChild(name, inode);
            return inode;
        }
    }
    auto child = createChild(name, attr.IsDir());
    // The cast holds because createChild has just put a PathInode into this inode. For a
    // directory, or with number 0, the call does nothing.
    static_cast<PathInode*>(child->node())->setClientInode(attr.Ino);
    return child;
}

Status PathInode::Lookup(fuse::Attr& out, std::string_view name, const fuse::Context& ctx,
                         std::shared_ptr<nodefs::Inode>& child) {
    CX_PATH(full, childPath(name));
    fuse::Attr attr;
    // The file system is asked even when the tree already has the child, so a cached inode cannot
    // hide an entry that has vanished or changed its type.
    const Status st = m_fs->GetAttr(full, attr, ctx);
    child = m_inode->GetChild(name);
    // A cached child survives only if the entry still exists and is still a directory or still not
    // one. If "x" was a file and is now a directory, the old inode is dropped and a new one is
    // made below.
    if (child && (!st.Ok() || child->IsDir() != attr.IsDir())) {
        m_inode->RmChild(name);
        child.reset();
    }
    if (!st.Ok()) {
        return st;
    }
    if (!child) {
        child = findChild(attr, name, full);
    }
    out = attr;
    return fuse::OK;
}

Status PathInode::GetAttr(fuse::Attr& out, nodefs::File* file, const fuse::Context& ctx) {
    // Owns the file that AnyFile returns, so the raw pointer stays valid until the function ends.
    std::shared_ptr<nodefs::File> any;
    if (file == nullptr) {
        any = m_inode->AnyFile();
        file = any.get();
    }
    if (file != nullptr) {
        const Status st = file->GetAttr(out);
        if (st.Ok()) {
            return st;
        }
        // ENOSYS and EBADF mean that this file cannot answer, so the path is tried. Any other
        // error is final.
        if (st != ENOSYS && st != EBADF) {
            return st;
        }
    }
    CX_PATH(path, reachablePath());
    fuse::Attr attr;
    const Status st = m_fs->GetAttr(path, attr, ctx);
    if (!st.Ok()) {
        return st;
    }
    // A node made by Create, Mkdir, Mknod or Symlink has no number yet; for a non-directory this
    // is a chance to learn it.
    setClientInode(attr.Ino);
    // A file system that leaves the link count at 0 would make an existing file look deleted, so 0
    // is reported as 1. Directories keep their value.
    if (!attr.IsDir() && attr.Nlink == 0) {
        attr.Nlink = 1;
    }
    out = attr;
    return fuse::OK;
}

// Shared by Chmod, Chown, Truncate and Utimens. For the file passed in, any answer but ENOSYS is
// final. Then the write-capable open files are tried until one succeeds; if none does, the last
// status counts. EACCES there is returned, while EBADF or ENOSYS moves on to the path, as does
// having no such file.
template <typename FileOp, typename PathOp>
Status PathInode::fileFirst(nodefs::File* file, FileOp fileOp, PathOp pathOp) {
    if (file != nullptr) {
        const Status st = fileOp(*file);
        if (st != ENOSYS) {
            return st;
        }
    }
    const auto files = m_inode->Files(nodefs::kWriteFlagsMask);
    Status st = ENOSYS;
    for (auto f : files) {
        st = fileOp(f);
        if (st.Ok()) {
            return st;
        }
    }
    if (!files.empty() && st != ENOSYS && st != EBADF) {
        return st;
    }
    // The path is resolved only at this point, so an unlinked file that is still open can be
    // served through its handle and gets ENOENT only if no handle settles the request.
    CX_PATH(path, reachablePath());
    return pathOp(path);
}

Status PathInode::Chmod(nodefs::File* file, uint32_t perms, const fuse::Context& ctx) {
    return fileFirst(
        file, [&](nodefs::File& f) { return f.Chmod(perms); },
        [&](const std::string& p) { return m_fs->Chmod(p, perms, ctx); });
}

Status PathInode::Chown(nodefs::File* file, uint32_t uid, uint32_t gid, const fuse::Context& ctx) {
    return fileFirst(
        file, [&](nodefs::File& f) { return f.Chown(uid, gid); },
        [&](const std::string& p) { return m_fs->Chown(p, uid, gid, ctx); });
}

Status PathInode::Truncate(nodefs::File* file, uint64_t size, const fuse::Context& ctx) {
    return fileFirst(
        file, [&](nodefs::File& f) { return f.Truncate(size); },
        [&](const std::string& p) { return m_fs->Truncate(p, size, ctx); });
}

Status PathInode::Utimens(nodefs::File* file, const std::optional<fuse::Time>& atime,
                          const std::optional<fuse::Time>& mtime, const fuse::Context& ctx) {
    return fileFirst(
        file, [&](nodefs::File& f) { return f.Utimens(atime, mtime); },
        [&](const std::string& p) { return m_fs->Utimens(p, atime, mtime, ctx); });
}

Status PathInode::Access(uint32_t mask, const fuse::Context& ctx) {
    CX_PATH(path, reachablePath());
    return m_fs->Access(path, mask, ctx);
}

Status PathInode::Create(std::string_view name, uint32_t flags, uint32_t mode,
                         const fuse::Context& ctx, std::shared_ptr<nodefs::File>& file,
                         std::shared_ptr<nodefs::Inode>& child) {
    CX_PATH(path, childPath(name));
    const Status st = m_fs->Create(path, flags, mode, file, ctx);
    if (st.Ok()) {
        // The file system has already created the entry, so the tree follows. On failure the tree
        // stays as it was.
        child = createChild(name, false);
    }
    return st;
}

// Tries the given file and then the write-capable open ones, stopping at the first success.
// FileSystem has no matching call, so there is no fallback to the path.
Status PathInode::Fallocate(nodefs::File* file, uint64_t off, uint64_t size, uint32_t mode,
                            const fuse::Context&) {
    if (file != nullptr) {
        const Status st = file->Allocate(off, size, mode);
        if (st.Ok()) {
            return st;
        }
    }
    Status st = fuse::OK;
    for (auto f : m_inode->Files(nodefs::kWriteFlagsMask)) {
        st = f.Allocate(off, size, mode);
        if (st.Ok()) {
            return st;
        }
    }
    return st;
}

// Locks belong to an open file, so GetLk, SetLk and SetLkw need one and answer ENOSYS without it;
// there is no path form.
Status PathInode::GetLk(nodefs::File* file, uint64_t owner, const fuse::FileLock& lk,
                        uint32_t flags, fuse::FileLock& out, const fuse::Context&) {
    return file ? file->GetLk(owner, lk, flags, out) : Status(ENOSYS);
}

Status PathInode::SetLk(nodefs::File* file, uint64_t owner, const fuse::FileLock& lk,
                        uint32_t flags, const fuse::Context&) {
    return file ? file->SetLk(owner, lk, flags) : Status(ENOSYS);
}

Status PathInode::SetLkw(nodefs::File* file, uint64_t owner, const fuse::FileLock& lk,
                         uint32_t flags, const fuse::Context&) {
    return file ? file->SetLkw(owner, lk, flags) : Status(ENOSYS);
}

Status PathInode::GetXAttr(std::string_view attr, std::vector<std::byte>& value,
                           const fuse::Context& ctx) {
    CX_PATH(path, reachablePath());
    return m_fs->GetXAttr(path, std::string(attr), value, ctx);
}

Status PathInode::ListXAttr(std::vector<std::string>& names, const fuse::Context& ctx) {
    CX_PATH(path, reachablePath());
    return m_fs->ListXAttr(path, names, ctx);
}

Status PathInode::RemoveXAttr(std::string_view attr, const fuse::Context& ctx) {
    CX_PATH(path, reachablePath());
    return m_fs->RemoveXAttr(path, std::string(attr), ctx);
}

Status PathInode::SetXAttr(std::string_view attr, std::span<const std::byte> value, int flags,
                           const fuse::Context& ctx) {
    CX_PATH(path, reachablePath());
    return m_fs->SetXAttr(path, std::string(attr), value, flags, ctx);
}

Status PathInode::Link(std::string_view name, nodefs::Node* existing, const fuse::Context& ctx,
                       std::shared_ptr<nodefs::Inode>& child) {
    // Without inode numbers the two names could not be recognised as one file, so hard links are
    // refused before the file system is asked.
    if (!m_pathFs->m_options.ClientInodes) {
        return ENOSYS;
    }
    auto* other = static_cast<PathInode*>(existing);
    CX_PATH(newPath, childPath(name));
    CX_PATH(oldPath, other->reachablePath());
    Status st = m_fs->Link(oldPath, newPath, ctx);
    fuse::Attr attr;
    if (st.Ok()) {
        // The new name's number is needed to tell whether the file system really reports both
        // names as one file.
        st = m_fs->GetAttr(newPath, attr, ctx);
    }
    if (!st.Ok()) {
        return st;
    }
    bool same;
    {
        std::shared_lock lock(m_pathFs->m_pathLock);
        // Number 0 means unknown and never counts as a match. If the existing node has 42 and the
        // new name reports 42, both names share one inode; with 0 or 43 the new name gets its own.
        // Reading takes just the shared lock.
        same = other->m_clientInode != 0 && other->m_clientInode == attr.Ino;
    }
    if (same) {
        child = other->m_inode->shared_from_this();
        m_inode->AddChild(name, child);
        return fuse::OK;
    }
    child = createChild(name, false);
    std::unique_lock lock(m_pathFs->m_pathLock);
    static_cast<PathInode*>(child->node())->m_clientInode = attr.Ino;
    return fuse::OK;
}

Status PathInode::Mkdir(std::string_view name, uint32_t mode, const fuse::Context& ctx,
                        std::shared_ptr<nodefs::Inode>& child) {
    CX_PATH(path, childPath(name));
    const Status st = m_fs->Mkdir(path, mode, ctx);
    if (st.Ok()) {
        // The true marks the inode as a directory, which keeps it out of hard link tracking;
        // Create, Mknod and Symlink pass false.
        child = createChild(name, true);
    }
    return st;
}

Status PathInode::Mknod(std::string_view name, uint32_t mode, uint32_t dev,
                        const fuse::Context& ctx, std::shared_ptr<nodefs::Inode>& child) {
    CX_PATH(path, childPath(name));
    const Status st = m_fs->Mknod(path, mode, dev, ctx);
    if (st.Ok()) {
        child = createChild(name, false);
    }
    return st;
}

Status PathInode::Symlink(std::string_view name, std::string_view target, const fuse::Context& ctx,
                          std::shared_ptr<nodefs::Inode>& child) {
    CX_PATH(path, childPath(name));
    // The target is text to be stored and is not resolved against this node; only the link's own
    // name goes through childPath.
    const Status st = m_fs->Symlink(std::string(target), path, ctx);
    if (st.Ok()) {
        child = createChild(name, false);
    }
    return st;
}

Status PathInode::Open(uint32_t flags, const fuse::Context& ctx,
                       std::shared_ptr<nodefs::File>& file) {
    CX_PATH(p, reachablePath());
    const Status st = m_fs->Open(p, flags, file, ctx);
    // With debugging on, the file is wrapped together with the path it was opened by. If the file
    // system returned no file, there is nothing to wrap.
    if (m_pathFs->m_debug && file) {
        file = std::make_shared<nodefs::WithFlags>(std::move(file), p, 0, 0);
    }
    return st;
}

Status PathInode::OpenDir(const fuse::Context& ctx, std::vector<fuse::DirEntry>& out) {
    CX_PATH(path, reachablePath());
    return m_fs->OpenDir(path, out, ctx);
}

Status PathInode::Read(nodefs::File* file, std::span<std::byte> dest, int64_t off,
                       const fuse::Context&, fuse::ReadResult& out) {
    return file ? file->Read(dest, off, out) : Status(ENOSYS);
}

Status PathInode::Write(nodefs::File* file, std::span<const std::byte> data, int64_t off,
                        const fuse::Context&, uint32_t& written) {
    // Sets the count as well, so the caller does not read a stale value next to the error.
    if (file == nullptr) {
        written = 0;
        return ENOSYS;
    }
    return file->Write(data, off, written);
}

Status PathInode::Readlink(const fuse::Context& ctx, std::string& target) {
    CX_PATH(path, reachablePath());
    return m_fs->Readlink(path, target, ctx);
}

Status PathInode::Rename(std::string_view oldName, nodefs::Node* newParent,
                         std::string_view newName, uint32_t flags, const fuse::Context& ctx) {
    auto* np = static_cast<PathInode*>(newParent);
    CX_PATH(oldPath, childPath(oldName));
    CX_PATH(newPath, np->childPath(newName));
    const Status st = m_fs->Rename(oldPath, newPath, flags, ctx);
    if (!st.Ok()) {
        return st;
    }
    // The target name is cleared before the moved inode takes it. Without the exchange flag the
    // replaced inode stays detached; if it had no other name, path operations on it now give
    // ENOENT.
    auto replaced = np->m_inode->RmChild(newName);
    auto moved = m_inode->RmChild(oldName);
    if (moved) {
        np->m_inode->AddChild(newName, moved);
    }
    // In an exchange both entries live on: after swapping "a" and "b", the inode that was "b" is
    // put back under "a", possibly in a different directory from the one it left.
    if (replaced && (flags & fuse::kRenameExchange) != 0) {
        m_inode->AddChild(oldName, replaced);
    }
    return fuse::OK;
}

Status PathInode::Rmdir(std::string_view name, const fuse::Context& ctx) {
    CX_PATH(path, childPath(name));
    const Status st = m_fs->Rmdir(path, ctx);
    if (st.Ok()) {
        m_inode->RmChild(name);
    }
    return st;
}

Status PathInode::Unlink(std::string_view name, const fuse::Context& ctx) {
    CX_PATH(path, childPath(name));
    const Status st = m_fs->Unlink(path, ctx);
    // Removing the name from the tree is what cuts an open file off: with no other name left,
    // reachablePath finds no way to the root.
    if (st.Ok()) {
        m_inode->RmChild(name);
    }
    return st;
}

std::optional<fuse::StatfsOut> PathInode::StatFs() {
    // The statistics are the volume's: a node without a path asks for the root's.
    return m_fs->StatFs(reachablePath().value_or(std::string()));
}

#undef CX_PATH

}  // namespace pathfs
