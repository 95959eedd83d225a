/*
 * Maintains the links of the inode tree, fills timeouts and owners into replies and answers
 * queries about an inode's open files. A link is recorded on both sides, in the parent's children
 * and in the child's parents, under the mount's treeLock. Children are held strongly and parents
 * weakly, so ownership runs downward only. The tree methods dereference m_mount, which newInode
 * leaves null; NewChild sets it before linking. Open files have a separate mutex per inode.
 */
#include "nodefs/Inode.h"

#include <fmt/format.h>

#include <cstdlib>

#include "fuse/Log.h"

namespace nodefs {

using fuse::Status;

namespace {

// 1.5 s becomes sec 1 and nsec 500000000. A negative duration must not be passed, as the unsigned
// casts would turn it into a huge timeout.
void splitDuration(std::chrono::nanoseconds d, uint64_t& sec, uint32_t& nsec) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
    sec = static_cast<uint64_t>(s.count());
    nsec = static_cast<uint32_t>((d - s).count());
}

}  // namespace

void FileSystemMount::fillEntry(fuse::EntryOut& out) const {
    splitDuration(options.EntryTimeout, out.EntryValid, out.EntryValidNsec);
    splitDuration(options.AttrTimeout, out.AttrValid, out.AttrValidNsec);
    if (options.Owner) {
        out.Attr.Uid = options.Owner->Uid;
        out.Attr.Gid = options.Owner->Gid;
    }
    // One bit, not the file type: block devices and sockets keep a link count of 0.
    if ((out.Attr.Mode & 0x4000) == 0 && out.Attr.Nlink == 0) {
        // A regular file with mode 0100644 and no links is reported with 1, while a directory with
        // mode 040755 keeps its 0.
        out.Attr.Nlink = 1;
    }
}

void FileSystemMount::fillAttr(fuse::AttrOut& out, uint64_t nodeId) const {
    splitDuration(options.AttrTimeout, out.AttrValid, out.AttrValidNsec);
    if (options.Owner) {
        out.Attr.Uid = options.Owner->Uid;
        out.Attr.Gid = options.Owner->Gid;
    }
    if (out.Attr.Ino == 0) {
        // Only a missing inode number is filled in; one supplied by the node is kept.
        out.Attr.Ino = nodeId;
    }
}

std::shared_ptr<Inode> Inode::newInode(bool isDir, std::shared_ptr<Node> node) {
    auto inode = std::make_shared<Inode>();
    inode->m_isDir = isDir;
    inode->m_fsInode = std::move(node);
    // The node gets a raw pointer because the inode already owns the node. The mount is not set
    // yet at this point, so SetInode must not call the tree methods.
    inode->m_fsInode->SetInode(inode.get());
    return inode;
}

std::shared_ptr<Inode> Inode::NewChild(std::string_view name, bool isDir,
                                       std::shared_ptr<Node> node) {
    auto child = newInode(isDir, std::move(node));
    child->m_mount = m_mount;
    AddChild(name, child);
    return child;
}

std::shared_ptr<Inode> Inode::GetChild(std::string_view name) {
    std::shared_lock lock(m_mount->treeLock);
    auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : it->second;
}

void Inode::AddChild(std::string_view name, const std::shared_ptr<Inode>& child) {
    if (!child) {
        fuse::Log("adding nil child as {}", fuse::Quote(name));
        std::abort();
    }
    std::unique_lock lock(m_mount->treeLock);
    m_children[std::string(name)] = child;
    child->m_parents.insert(ParentData{weak_from_this(), this, std::string(name)});
    // A child that is the root of a mount is not notified.
    if (auto* w = dynamic_cast<TreeWatcher*>(child->m_fsInode.get());
        w != nullptr && child->m_mountPoint == nullptr) {
        w->OnAdd(this, name);
    }
}

void Inode::rmChildLocked(std::string_view name) {
    auto it = m_children.find(name);
    if (it == m_children.end()) {
        return;
    }
    // This copy keeps the child alive: erasing the map entry may drop the last other strong
    // reference, and the lines below still use it.
    std::shared_ptr<Inode> child = it->second;
    m_children.erase(it);
    // The set orders entries by key and name only, so an empty weak pointer is enough to find the
    // right one.
    child->m_parents.erase(ParentData{{}, this, std::string(name)});
    if (auto* w = dynamic_cast<TreeWatcher*>(child->m_fsInode.get());
        w != nullptr && child->m_mountPoint == nullptr) {
        w->OnRemove(this, name);
    }
}

std::shared_ptr<Inode> Inode::RmChild(std::string_view name) {
    std::unique_lock lock(m_mount->treeLock);
    auto it = m_children.find(name);
    if (it == m_children.end()) {
        return nullptr;
    }
    std::shared_ptr<Inode> child = it->second;
    rmChildLocked(name);
    return child;
}

std::optional<std::pair<std::shared_ptr<Inode>, std::string>> Inode::Parent() {
    if (m_mountPoint != nullptr) {
        return std::nullopt;
    }
    std::shared_lock lock(m_mount->treeLock);
    // An inode with several hard links has several entries. They are sorted by parent address, so
    // which one comes back is arbitrary; entries whose parent is already destroyed are skipped.
    for (const auto& p : m_parents) {
        if (auto parent = p.parent.lock()) {
            return std::make_pair(std::move(parent), p.name);
        }
    }
    return std::nullopt;
}

bool Inode::HasChildren() const {
    std::shared_lock lock(m_mount->treeLock);
    return !m_children.empty();
}

std::string Inode::String() const { return fmt::format("node{{{}}}", handle); }

std::shared_ptr<File> Inode::AnyFile() {
    std::lock_guard lock(m_openFilesMutex);
    std::shared_ptr<File> result;
    for (const auto& f : m_openFiles) {
        // Opened in the order read-only A, writable B, read-only C, the result is B; without B it
        // would be A.
        if (!result || (f->OpenFlags & kWriteFlagsMask) != 0) {
            result = f->file;
        }
    }
    return result;
}

std::vector<WithFlags> Inode::Files(uint32_t mask) {
    std::lock_guard lock(m_openFilesMutex);
    std::vector<WithFlags> out;
    for (const auto& f : m_openFiles) {
        if (mask == 0 || (f->OpenFlags & mask) != 0) {
            // Copies just the WithFlags part and leaves the handle registration behind, so the
            // list can be used after the lock is released.
            out.push_back(static_cast<const WithFlags&>(*f));
        }
    }
    return out;
}

}  // namespace nodefs
