/*
 * Answers the kernel's requests by turning node ids and file handles into the objects behind them
 * and passing the call to a Node. Lookups and creations register the child in m_inodeMap and send
 * its id to the kernel, which later gives it back through Forget. Opening stores a File or a
 * ConnectorDir in an OpenedFile record under a handle; later requests resolve that handle until
 * Release or ReleaseDir drops it. m_lookupLock keeps lookups and forgets apart, and the mount's
 * treeLock covers the tree while a forgotten inode is unlinked. Directory listings run through
 * ConnectorDir, whose plus variant calls back into lookup for its entries.
 */
#include "nodefs/FileSystemConnector.h"

#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <typeinfo>

#include "fuse/Heap.h"
#include "fuse/Log.h"
#include "fuse/Server.h"

namespace nodefs {

using fuse::Status;

namespace {

// Copies the caller's identity out of the request header, so that nodes see who asked and can
// notice a cancelled request without knowing the wire format.
fuse::Context makeContext(const fuse::InHeader& h, fuse::RawFileSystem::Cancel cancel) {
    fuse::Context ctx;
    ctx.Uid = h.Uid;
    ctx.Gid = h.Gid;
    ctx.Pid = h.Pid;
    ctx.Cancel = cancel;
    return ctx;
}

// Falls back to the mangled name if demangling fails. The buffer comes from malloc, so it is
// copied into the string first and then released with free, which accepts null as well.
std::string demangle(const char* name) {
    int st = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &st);
    std::string out = st == 0 && d ? d : name;
    std::free(d);
    return out;
}

}  // namespace

// Without options, entries and attributes stay valid for one second and files belong to the
// current owner. The connector owns the root inode and the mount; the pointers set between them
// here are plain back references, so neither may be used once the connector is gone.
FileSystemConnector::FileSystemConnector(std::shared_ptr<Node> root, const Options* opts) {
    Options o;
    if (opts == nullptr) {
        o.EntryTimeout = std::chrono::seconds(1);
        o.AttrTimeout = std::chrono::seconds(1);
        o.Owner = fuse::CurrentOwner();
    } else {
        o = *opts;
    }
    m_rootNode = Inode::newInode(true, std::move(root));
    m_mount = std::make_unique<FileSystemMount>();
    m_mount->mountInode = m_rootNode.get();
    m_mount->options = o;
    m_mount->connector = this;
    // The root belongs to this mount and is also its mount point, hence both fields. Request
    // handlers reach the options through inode->mount(), so this must be set before the first
    // request.
    m_rootNode->m_mount = m_mount.get();
    m_rootNode->m_mountPoint = m_mount.get();
    lookupUpdate(m_rootNode);
    m_debug = o.Debug;
}

FileSystemConnector::~FileSystemConnector() = default;

void FileSystemConnector::SetDebug(bool debug) {
    m_debug = debug;
}

// The root id is answered without the map. The static cast relies on the map holding nothing but
// Inodes, which is what lookupUpdate puts in. Callers must check for null, and the shared pointer
// they get keeps the inode alive while they work, even if a Forget arrives meanwhile.
std::shared_ptr<Inode> FileSystemConnector::toInode(uint64_t nodeId) {
    if (nodeId == fuse::kRootId) {
        return m_rootNode;
    }
    return std::static_pointer_cast<Inode>(m_inodeMap.Decode(nodeId));
}

// Each call counts as one more reference that the kernel holds, to be given back through the
// nlookup of a Forget. Call it once per entry sent to the kernel, or the counts drift apart.
std::pair<uint64_t, uint64_t> FileSystemConnector::lookupUpdate(
    const std::shared_ptr<Inode>& inode) {
    return m_inodeMap.Register(inode);
}

// A child already in the tree is asked for its attributes alone, which spares the parent a search.
// With LookupKnownChildren set the parent is asked even then, and may replace or clear `child`.
Status FileSystemConnector::internalLookup(fuse::Attr& out, Inode* parent, std::string_view name,
                                           const fuse::Context& ctx,
                                           std::shared_ptr<Inode>& child) {
    child = parent->GetChild(name);
    if (!child || parent->mount()->options.LookupKnownChildren) {
        return parent->node()->Lookup(out, name, ctx, child);
    }
    return child->node()->GetAttr(out, nullptr, ctx);
}

// Shared by Lookup and the plus listing of ConnectorDir. The lock spans both the search and the
// registration, so a forget cannot remove the child between the two.
Status FileSystemConnector::lookup(Cancel cancel, const fuse::InHeader& h, std::string_view name,
                                   fuse::EntryOut& out) {
    std::lock_guard lock(m_lookupLock);
    auto parent = toInode(h.NodeId);
    if (!parent) {
        return ENOENT;
    }
    if (!parent->IsDir()) {
        fuse::Log("Lookup {} called on non-Directory node {}", fuse::Quote(name), h.NodeId);
        return ENOTDIR;
    }
    const fuse::Context ctx = makeContext(h, cancel);
    std::shared_ptr<Inode> child;
    const Status st = internalLookup(out.Attr, parent.get(), name, ctx, child);
    const auto& opts = parent->mount()->options;
    // A missing name becomes a successful reply with node id 0, which lets the kernel cache the
    // absence. The timeout is split into whole seconds and the rest: 1.5 s held in nanoseconds
    // gives EntryValid 1 and EntryValidNsec 500000000. With no negative timeout the ENOENT goes
    // out as it is.
    if (st == ENOENT && opts.NegativeTimeout.count() > 0) {
        out.NodeId = 0;
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(opts.NegativeTimeout);
        out.EntryValid = static_cast<uint64_t>(s.count());
        out.EntryValidNsec = static_cast<uint32_t>((opts.NegativeTimeout - s).count());
        return fuse::OK;
    }
    if (!st.Ok()) {
        return st;
    }
    // A node that reports success must also supply the child, since it is dereferenced below.
    if (!child) {
        fuse::Log("Lookup returned fuse.OK with nil child {}", name);
        return EIO;
    }
    child->mount()->fillEntry(out);
    auto [id, gen] = lookupUpdate(child);
    out.NodeId = id;
    out.Generation = gen;
    // A file system that gives no inode number gets the node id instead. This has to follow
    // lookupUpdate, which yields the id.
    if (out.Attr.Ino == 0) {
        out.Attr.Ino = id;
    }
    return fuse::OK;
}

Status FileSystemConnector::Lookup(Cancel cancel, const fuse::InHeader& h, std::string_view name,
                                   fuse::EntryOut& out) {
    return lookup(cancel, h, name, out);
}

// The heap is trimmed here, after forget has returned and dropped m_lookupLock, so that lookups do
// not wait for it.
void FileSystemConnector::Forget(uint64_t nodeId, uint64_t nlookup) {
    if (forget(nodeId, nlookup)) {
        // Most of what the kernel knew is gone (a tree was removed or the caches dropped):
        // give the freed memory back instead of keeping it for the process's life.
        fuse::TrimHeap();
    }
}

bool FileSystemConnector::forget(uint64_t nodeId, uint64_t nlookup) {
    std::lock_guard lock(m_lookupLock);
    forgetLocked(nodeId, nlookup);
    const auto known = static_cast<uint64_t>(m_inodeMap.Count());
    m_peakKnown = std::max(m_peakKnown, known);
    // Both conditions must hold before a trim: at least kTrimAfterForgotten inodes gone since the
    // peak, and no more than half of the peak left. From a peak of 100000, 60000 remaining is
    // still too many; 50000 passes the second test.
    if (m_peakKnown - known < kTrimAfterForgotten || known > m_peakKnown / 2) {
        return false;
    }
    // The peak restarts from the present count, so the next trim needs a fresh drop of that size
    // instead of following on every further forget.
    m_peakKnown = known;
    return true;
}

// Expects m_lookupLock to be held. Forgetting the root means the file system is being unmounted,
// so its node is told and the tree is left alone.
void FileSystemConnector::forgetLocked(uint64_t nodeId, uint64_t nlookup) {
    if (nodeId == fuse::kRootId) {
        m_rootNode->node()->OnUnmount();
        return;
    }
    auto inode = toInode(nodeId);
    if (!inode) {
        return;
    }
    // `inode` holds a reference of its own, so the object outlives its removal from the map below.
    // The tree is locked before the count drops, so the check for children and the unlinking see
    // one state.
    std::unique_lock tree(inode->mount()->treeLock);
    auto [forgotten, obj] = m_inodeMap.Forget(nodeId, nlookup);
    if (!forgotten) {
        return;
    }
    // An inode stays in the tree while it has children, since they are reached through it, or when
    // its node declares itself not deletable.
    if (!inode->m_children.empty() || !inode->node()->Deletable() ||
        inode.get() == m_rootNode.get()) {
        return;
    }
    // Works on a copy, so the loop does not depend on what removing a child does to the inode's
    // own list. An inode can have several parents or names, and each link has to go; a parent that
    // no longer exists is skipped.
    const auto parents = inode->m_parents;
    for (const auto& p : parents) {
        if (auto parent = p.parent.lock()) {
            parent->rmChildLocked(p.name);
        }
    }
    inode->node()->OnForget();
}

// Fills the reply entry for a child that has just been created or linked. Attributes passed in
// `known` are used as they are and save a GetAttr on the node.
void FileSystemConnector::childLookup(fuse::EntryOut& out, const std::shared_ptr<Inode>& child,
                                      const fuse::Context& ctx, const fuse::Attr* known) {
    if (known != nullptr) {
        out.Attr = *known;
    } else {
        (void)child->node()->GetAttr(out.Attr, nullptr, ctx);
    }
    child->mount()->fillEntry(out);
    auto [id, gen] = lookupUpdate(child);
    out.NodeId = id;
    out.Generation = gen;
    if (out.Attr.Ino == 0) {
        out.Attr.Ino = id;
    }
    // A link count of zero would describe a deleted file, so a node that leaves it unset is
    // reported with one link.
    if (out.Attr.Nlink == 0) {
        out.Attr.Nlink = 1;
    }
}

// Common tail of Link, Mkdir, Mknod and Symlink. A failure of the node is passed on before `child`
// is looked at, and success without a child becomes EIO.
Status FileSystemConnector::finishCreate(Status st, const std::shared_ptr<Inode>& child,
                                         fuse::EntryOut& out, const fuse::Context& ctx) {
    if (!st.Ok()) {
        return st;
    }
    if (!child) {
        return EIO;
    }
    childLookup(out, child, ctx);
    return child->node()->GetAttr(out.Attr, nullptr, ctx);
}

// Handle 0 stands for "no open file" and gives null, which callers have to handle. The returned
// pointer keeps the record alive if the handle is released while the request still runs.
std::shared_ptr<OpenedFile> FileSystemConnector::getOpenedFile(uint64_t fh) {
    if (fh == 0) {
        return nullptr;
    }
    auto f = std::dynamic_pointer_cast<OpenedFile>(m_mount->openFiles.Decode(fh));
    if (f && m_debug && !f->Description.empty()) {
        fuse::Log("File {} = {}", fh, fuse::Quote(f->Description));
    }
    return f;
}

// Takes either a directory or a file, not both. With neither it returns handle 0 and a null
// record, which Open and Create pass on as a reply without a handle.
std::pair<uint64_t, std::shared_ptr<OpenedFile>> FileSystemConnector::registerFileHandle(
    Inode* inode, std::shared_ptr<ConnectorDir> dir, std::shared_ptr<File> file, uint32_t flags) {
    auto rec = std::make_shared<OpenedFile>();
    rec->dir = std::move(dir);
    rec->file = std::move(file);
    rec->OpenFlags = flags;
    // Peels off nested wrappers from the outside in. Flags are combined and descriptions joined:
    // an outer wrapper with flags 1 and "a" around one with 2 and "b" leaves 3 and "ab". `inner`
    // is a separate copy because replacing rec->file may destroy the wrapper that holds it.
    while (auto* wf = dynamic_cast<WithFlags*>(rec->file.get())) {
        auto inner = wf->file;
        rec->FuseFlags |= wf->FuseFlags;
        rec->Description += wf->Description;
        rec->file = std::move(inner);
    }
    if (rec->dir && rec->file) {
        fuse::Log("registerFileHandle: both dir and file are set.");
        std::abort();
    }
    if (!rec->dir && !rec->file) {
        return {0, nullptr};
    }
    if (rec->file) {
        // Called after unwrapping and before the handle exists, so the file knows its inode when
        // the first request reaches it.
        rec->file->SetInode(inode);
    }
    // The inode's list and the handle table are updated under one lock, so an unregister on this
    // inode finds the record in its list.
    std::lock_guard lock(inode->m_openFilesMutex);
    inode->m_openFiles.push_back(rec);
    auto [h, gen] = m_mount->openFiles.Register(rec);
    return {h, rec};
}

std::shared_ptr<OpenedFile> FileSystemConnector::unregisterFileHandle(uint64_t handle,
                                                                      Inode* inode) {
    auto [forgotten, obj] = m_mount->openFiles.Forget(handle, 1);
    auto rec = std::dynamic_pointer_cast<OpenedFile>(obj);
    if (!rec) {
        return nullptr;
    }
    std::lock_guard lock(inode->m_openFilesMutex);
    auto& files = inode->m_openFiles;
    // Order in the list does not matter, so the last record fills the gap and no others have to
    // move. Removing the second of A, B, C leaves A, C.
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i] == rec) {
            files[i] = files.back();
            files.pop_back();
            break;
        }
    }
    return rec;
}

// Declares `var` in the enclosing function and returns ENOENT from there if the id is unknown. It
// is not wrapped in a block because the variable must stay in scope: it keeps the inode alive
// until the handler ends.
#define CX_RESOLVE(var, id) \
    auto var = toInode(id); \
    if (!var) {             \
        return ENOENT;      \
    }

Status FileSystemConnector::Access(Cancel c, const fuse::AccessIn& in) {
    CX_RESOLVE(n, in.hdr.NodeId);
    return n->node()->Access(in.Mask, makeContext(in.hdr, c));
}

// ENOSYS leaves the kernel to copy through ordinary reads and writes.
Status FileSystemConnector::CopyFileRange(Cancel, const fuse::CopyFileRangeIn&, uint32_t& written) {
    written = 0;
    return ENOSYS;
}

Status FileSystemConnector::Create(Cancel c, const fuse::CreateIn& in, std::string_view name,
                                   fuse::CreateOut& out) {
    CX_RESOLVE(parent, in.hdr.NodeId);
    const fuse::Context ctx = makeContext(in.hdr, c);
    std::shared_ptr<File> file;
    std::shared_ptr<Inode> child;
    const Status st = parent->node()->Create(name, in.Flags, in.Mode, ctx, file, child);
    if (!st.Ok()) {
        return st;
    }
    if (!child) {
        return EIO;
    }
    // The entry's attributes are those the file system read while creating the file, or
    // else those of the new handle (registered first), never a second walk down the path.
    std::optional<fuse::Attr> created;
    // Must run before registerFileHandle, which strips the wrappers and with them CreatedAttr. The
    // outermost wrapper that carries attributes wins.
    for (auto* wf = dynamic_cast<WithFlags*>(file.get()); wf != nullptr && !created;
         wf = dynamic_cast<WithFlags*>(wf->file.get())) {
        created = wf->CreatedAttr;
    }
    auto [h, rec] = registerFileHandle(child.get(), nullptr, std::move(file), in.Flags);
    childLookup(out.EntryOut, child, ctx, created ? &*created : nullptr);
    // A node may create a child without returning a file; the reply then carries no flags and
    // handle 0.
    out.OpenOut.OpenFlags = rec ? rec->FuseFlags : 0;
    out.OpenOut.Fh = h;
    return fuse::OK;
}

// The file may be null here, as in the other calls that hand `f` to the node, which then has to
// work without an open handle.
Status FileSystemConnector::Fallocate(Cancel c, const fuse::FallocateIn& in) {
    CX_RESOLVE(n, in.hdr.NodeId);
    auto f = getOpenedFile(in.Fh);
    return n->node()->Fallocate(f.get(), in.Offset, in.Length, in.Mode, makeContext(in.hdr, c));
}

// With no open file there is nothing to write back, so closing succeeds; Fsync in the same case
// answers ENOSYS.
Status FileSystemConnector::Flush(Cancel, const fuse::FlushIn& in) {
    auto f = getOpenedFile(in.Fh);
    if (!f) {
        return fuse::OK;
    }
    return f->Flush();
}

Status FileSystemConnector::Fsync(Cancel, const fuse::FsyncIn& in) {
    auto f = getOpenedFile(in.Fh);
    if (!f) {
        return ENOSYS;
    }
    return f->Fsync(static_cast<int>(in.FsyncFlags));
}

Status FileSystemConnector::FsyncDir(Cancel, const fuse::FsyncIn&) {
    return ENOSYS;
}

// Attributes are read through the node without an open file, even if the request names a handle.
Status FileSystemConnector::GetAttr(Cancel c, const fuse::GetAttrIn& in, fuse::AttrOut& out) {
    CX_RESOLVE(n, in.hdr.NodeId);
    const Status st = n->node()->GetAttr(out.Attr, nullptr, makeContext(in.hdr, c));
    if (!st.Ok()) {
        return st;
    }
    if (out.Attr.Nlink == 0) {
        out.Attr.Nlink = 1;
    }
    n->mount()->fillAttr(out, in.hdr.NodeId);
    return fuse::OK;
}

Status FileSystemConnector::GetLk(Cancel c, const fuse::LkIn& in, fuse::LkOut& out) {
    CX_RESOLVE(n, in.hdr.NodeId);
    auto f = getOpenedFile(in.Fh);
    return n->node()->GetLk(f.get(), in.Owner, in.Lk, in.LkFlags, out.Lk, makeContext(in.hdr, c));
}

Status FileSystemConnector::GetXAttr(Cancel c, const fuse::InHeader& h, std::string_view attr,
                                     std::span<std::byte> dest, uint32_t& size) {
    CX_RESOLVE(n, h.NodeId);
    std::vector<std::byte> value;
    const Status st = n->node()->GetXAttr(attr, value, makeContext(h, c));
    // Reports the needed length together with ERANGE: a value of 20 bytes for a buffer of 8 sets
    // size to 20 and copies nothing, so the caller can come back with enough room.
    if (value.size() > dest.size()) {
        size = static_cast<uint32_t>(value.size());
        return ERANGE;
    }
    if (!value.empty()) {
        std::memcpy(dest.data(), value.data(), value.size());
    }
    size = static_cast<uint32_t>(value.size());
    return st;
}

void FileSystemConnector::Init(fuse::Server* server) {
    m_server = server;
    // Cached pages may survive an open only if the kernel itself drops them when size or time
    // change, so this depends on the capability it granted. Without a server it stays off.
    m_keepCache = server != nullptr && (server->GrantedFlags() & fuse::CAP_AUTO_INVAL_DATA) != 0;
    // Comes last, so that the connector is set up by the time the root's hook can call into it.
    m_rootNode->node()->OnMount(this);
}

Status FileSystemConnector::Link(Cancel c, const fuse::LinkIn& in, std::string_view name,
                                 fuse::EntryOut& out) {
    CX_RESOLVE(existing, in.Oldnodeid);
    CX_RESOLVE(parent, in.hdr.NodeId);
    // A hard link cannot span two file systems, and each mount counts as one of its own.
    if (existing->mount() != parent->mount()) {
        return EXDEV;
    }
    const fuse::Context ctx = makeContext(in.hdr, c);
    std::shared_ptr<Inode> child;
    const Status st = parent->node()->Link(name, existing->node(), ctx, child);
    return finishCreate(st, child, out, ctx);
}

Status FileSystemConnector::ListXAttr(Cancel c, const fuse::InHeader& h, std::span<std::byte> dest,
                                      uint32_t& size) {
    CX_RESOLVE(n, h.NodeId);
    std::vector<std::string> names;
    const Status st = n->node()->ListXAttr(names, makeContext(h, c));
    if (!st.Ok()) {
        size = 0;
        return st;
    }
    // Each name takes its length plus a terminating zero byte: "a" and "bc" need 2 + 3 = 5 bytes.
    // `size` is set before the buffer check, so that ERANGE also tells how much is needed.
    size_t total = 0;
    for (const auto& name : names) {
        total += name.size() + 1;
    }
    size = static_cast<uint32_t>(total);
    if (dest.size() < total) {
        return ERANGE;
    }
    std::byte* p = dest.data();
    for (const auto& name : names) {
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        *p++ = std::byte{0};
    }
    return fuse::OK;
}

Status FileSystemConnector::Lseek(Cancel, const fuse::LseekIn&, fuse::LseekOut&) {
    return ENOSYS;
}

Status FileSystemConnector::Mkdir(Cancel c, const fuse::MkdirIn& in, std::string_view name,
                                  fuse::EntryOut& out) {
    CX_RESOLVE(parent, in.hdr.NodeId);
    const fuse::Context ctx = makeContext(in.hdr, c);
    std::shared_ptr<Inode> child;
    const Status st = parent->node()->Mkdir(name, in.Mode, ctx, child);
    return finishCreate(st, child, out, ctx);
}

Status FileSystemConnector::Mknod(Cancel c, const fuse::MknodIn& in, std::string_view name,
                                  fuse::EntryOut& out) {
    CX_RESOLVE(parent, in.hdr.NodeId);
    const fuse::Context ctx = makeContext(in.hdr, c);
    std::shared_ptr<Inode> child;
    const Status st = parent->node()->Mknod(name, in.Mode, in.Rdev, ctx, child);
    return finishCreate(st, child, out, ctx);
}

Status FileSystemConnector::Open(Cancel c, const fuse::OpenIn& in, fuse::OpenOut& out) {
    CX_RESOLVE(n, in.hdr.NodeId);
    std::shared_ptr<File> file;
    const Status st = n->node()->Open(in.Flags, makeContext(in.hdr, c), file);
    if (!st.Ok()) {
        return st;
    }
    // The file moves into the record here, so `file` must not be used afterwards. If the node
    // opened without supplying one, `rec` is null and the reply has handle 0.
    auto [h, rec] = registerFileHandle(n.get(), nullptr, std::move(file), in.Flags);
    out.OpenFlags = rec ? rec->FuseFlags : 0;
    // Every change of content goes through this mount and so through the kernel's page
    // cache; a change it did not see shows in size or time, on which the kernel drops the
    // pages by itself. So an open keeps what is cached.
    if (rec && m_keepCache) {
        out.OpenFlags |= fuse::FOPEN_KEEP_CACHE;
    }
    out.Fh = h;
    return fuse::OK;
}

// Reads nothing yet. The list is fetched by the first read of the handle, so an error from the
// node's OpenDir shows up there and not in this call.
Status FileSystemConnector::OpenDir(Cancel, const fuse::OpenIn& in, fuse::OpenOut& out) {
    CX_RESOLVE(n, in.hdr.NodeId);
    auto dir = std::make_shared<ConnectorDir>();
    dir->node = n->node();
    dir->inode = n.get();
    dir->rawFS = this;
    auto [h, rec] = registerFileHandle(n.get(), std::move(dir), nullptr, in.Flags);
    out.OpenFlags = 0;
    out.Fh = h;
    return fuse::OK;
}

Status FileSystemConnector::Read(Cancel c, const fuse::ReadIn& in, std::span<std::byte> buf,
                                 fuse::ReadResult& out) {
    CX_RESOLVE(n, in.hdr.NodeId);
    auto f = getOpenedFile(in.Fh);
    return n->node()->Read(f.get(), buf, static_cast<int64_t>(in.Offset), makeContext(in.hdr, c),
                           out);
}

Status FileSystemConnector::ReadDir(Cancel c, const fuse::ReadIn& in, fuse::DirEntryList& out) {
    auto f = getOpenedFile(in.Fh);
    // Rejects an unknown handle as well as one that belongs to a file, since a file record has no
    // `dir`.
    if (!f || !f->dir) {
        return EBADF;
    }
    return f->dir->ReadDir(c, in, out);
}

Status FileSystemConnector::ReadDirPlus(Cancel c, const fuse::ReadIn& in, fuse::DirEntryList& out) {
    auto f = getOpenedFile(in.Fh);
    if (!f || !f->dir) {
        return EBADF;
    }
    return f->dir->ReadDirPlus(c, in, out);
}

Status FileSystemConnector::Readlink(Cancel c, const fuse::InHeader& h, std::string& target) {
    CX_RESOLVE(n, h.NodeId);
    return n->node()->Readlink(makeContext(h, c), target);
}

void FileSystemConnector::Release(Cancel, const fuse::ReleaseIn& in) {
    if (in.Fh == 0) {
        return;
    }
    auto n = toInode(in.hdr.NodeId);
    if (!n) {
        return;
    }
    // The handle leaves the table before the file is released, so a later request cannot resolve
    // to a file that is shutting down.
    if (auto rec = unregisterFileHandle(in.Fh, n.get()); rec && rec->file) {
        rec->file->Release();
    }
}

void FileSystemConnector::ReleaseDir(const fuse::ReleaseIn& in) {
    if (in.Fh == 0) {
        return;
    }
    if (auto n = toInode(in.hdr.NodeId)) {
        // Dropping the record is enough: a directory has no File to release, and its list goes
        // with the ConnectorDir.
        unregisterFileHandle(in.Fh, n.get());
    }
}

Status FileSystemConnector::RemoveXAttr(Cancel c, const fuse::InHeader& h, std::string_view attr) {
    CX_RESOLVE(n, h.NodeId);
    return n->node()->RemoveXAttr(attr, makeContext(h, c));
}

Status FileSystemConnector::Rename(Cancel c, const fuse::RenameIn& in, std::string_view oldName,
                                   std::string_view newName) {
    constexpr uint32_t known = fuse::kRenameNoReplace | fuse::kRenameExchange;
    // Refuses unknown bits, and also both known flags at once: one demands that the target is
    // absent, the other that it exists.
    if ((in.Flags & ~known) != 0 || in.Flags == known) {
        return EINVAL;
    }
    CX_RESOLVE(oldParent, in.hdr.NodeId);
    auto child = oldParent->GetChild(oldName);
    if (!child) {
        return ENOENT;
    }
    // Moving a mount point would tear the mounted tree from its place.
    if (child->mountPoint() != nullptr) {
        return EBUSY;
    }
    CX_RESOLVE(newParent, in.Newdir);
    // EXDEV tells programs such as mv to copy and delete instead.
    if (oldParent->mount() != newParent->mount()) {
        return EXDEV;
    }
    return oldParent->node()->Rename(oldName, newParent->node(), newName, in.Flags,
                                     makeContext(in.hdr, c));
}

Status FileSystemConnector::Rmdir(Cancel c, const fuse::InHeader& h, std::string_view name) {
    CX_RESOLVE(parent, h.NodeId);
    return parent->node()->Rmdir(name, makeContext(h, c));
}

// Applies the requested changes one by one, in a fixed order, and stops at the first failure; what
// was applied before it stays. The reply is read from the node after the last change, so it shows
// the result and not the request.
Status FileSystemConnector::SetAttr(Cancel c, const fuse::SetAttrIn& in, fuse::AttrOut& out) {
    CX_RESOLVE(n, in.hdr.NodeId);
    const fuse::Context ctx = makeContext(in.hdr, c);
    std::shared_ptr<OpenedFile> f;
    if (in.Valid & fuse::FATTR_FH) {
        f = getOpenedFile(in.Fh);
    }
    Status st;
    if (in.Valid & fuse::FATTR_MODE) {
        st = n->node()->Chmod(f.get(), in.Mode & 07777, ctx);
    }
    if (st.Ok() && (in.Valid & (fuse::FATTR_UID | fuse::FATTR_GID))) {
        // All bits set is the chown convention for "leave as is". A request with just a new group
        // 100 therefore calls Chown with 0xFFFFFFFF and 100.
        const uint32_t uid = (in.Valid & fuse::FATTR_UID) ? in.Uid : 0xFFFFFFFF;
        const uint32_t gid = (in.Valid & fuse::FATTR_GID) ? in.Gid : 0xFFFFFFFF;
        st = n->node()->Chown(f.get(), uid, gid, ctx);
    }
    if (st.Ok() && (in.Valid & fuse::FATTR_SIZE)) {
        st = n->node()->Truncate(f.get(), in.Size, ctx);
    }
    // New times are applied: answering OK without them would make touch -d, cp -p, tar and
    // rsync -t fail silently.
    if (st.Ok() && (in.Valid & (fuse::FATTR_ATIME | fuse::FATTR_MTIME))) {
        // One clock reading serves both fields, so setting both to the present time makes them
        // equal. Times follow the size change, since truncating a file can itself move its
        // modification time.
        const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now());
        std::optional<fuse::Time> atime, mtime;
        if (in.Valid & fuse::FATTR_ATIME) {
            atime = (in.Valid & fuse::FATTR_ATIME_NOW)
                        ? now
                        : fuse::TimeFromParts(in.Atime, in.Atimensec);
        }
        if (in.Valid & fuse::FATTR_MTIME) {
            mtime = (in.Valid & fuse::FATTR_MTIME_NOW)
                        ? now
                        : fuse::TimeFromParts(in.Mtime, in.Mtimensec);
        }
        st = n->node()->Utimens(f.get(), atime, mtime, ctx);
    }
    // An explicit mode in the same request takes precedence, so its set-user-ID and set-group-ID
    // bits are kept.
    if (st.Ok() && (in.Valid & fuse::FATTR_KILL_SUIDGID) && !(in.Valid & fuse::FATTR_MODE)) {
        st = killSuidGid(*n, f.get(), ctx);
    }
    if (!st.Ok()) {
        return st;
    }
    st = n->node()->GetAttr(out.Attr, nullptr, ctx);
    if (!st.Ok()) {
        return st;
    }
    n->mount()->fillAttr(out, in.hdr.NodeId);
    return fuse::OK;
}

Status FileSystemConnector::SetLk(Cancel c, const fuse::LkIn& in) {
    CX_RESOLVE(n, in.hdr.NodeId);
    auto f = getOpenedFile(in.Fh);
    return n->node()->SetLk(f.get(), in.Owner, in.Lk, in.LkFlags, makeContext(in.hdr, c));
}

Status FileSystemConnector::SetLkw(Cancel c, const fuse::LkIn& in) {
    CX_RESOLVE(n, in.hdr.NodeId);
    auto f = getOpenedFile(in.Fh);
    return n->node()->SetLkw(f.get(), in.Owner, in.Lk, in.LkFlags, makeContext(in.hdr, c));
}

Status FileSystemConnector::SetXAttr(Cancel c, const fuse::SetXAttrIn& in, std::string_view attr,
                                     std::span<const std::byte> value) {
    CX_RESOLVE(n, in.hdr.NodeId);
    return n->node()->SetXAttr(attr, value, static_cast<int>(in.Flags), makeContext(in.hdr, c));
}

Status FileSystemConnector::StatFs(Cancel, const fuse::InHeader& h, fuse::StatfsOut& out) {
    CX_RESOLVE(n, h.NodeId);
    auto s = n->node()->StatFs();
    // An empty result means that the node offers no statistics.
    if (!s) {
        return ENOSYS;
    }
    out = *s;
    return fuse::OK;
}

// Uses the class of the root node as the name of the file system, with namespaces cut off:
// "a::b::Root" gives "Root".
std::string FileSystemConnector::String() {
    if (!m_rootNode || !m_rootNode->node()) {
        return "unmounted file system";
    }
    std::string name = demangle(typeid(*m_rootNode->node()).name());
    if (const auto pos = name.rfind("::"); pos != std::string::npos) {
        name = name.substr(pos + 2);
    }
    return name;
}

Status FileSystemConnector::Symlink(Cancel c, const fuse::InHeader& h, std::string_view target,
                                    std::string_view name, fuse::EntryOut& out) {
    CX_RESOLVE(parent, h.NodeId);
    const fuse::Context ctx = makeContext(h, c);
    std::shared_ptr<Inode> child;
    const Status st = parent->node()->Symlink(name, target, ctx, child);
    return finishCreate(st, child, out, ctx);
}

Status FileSystemConnector::Unlink(Cancel c, const fuse::InHeader& h, std::string_view name) {
    CX_RESOLVE(parent, h.NodeId);
    return parent->node()->Unlink(name, makeContext(h, c));
}

Status FileSystemConnector::Write(Cancel c, const fuse::WriteIn& in,
                                  std::span<const std::byte> data, uint32_t& written) {
    CX_RESOLVE(n, in.hdr.NodeId);
    auto f = getOpenedFile(in.Fh);
    const fuse::Context ctx = makeContext(in.hdr, c);
    const Status st =
        n->node()->Write(f.get(), data, static_cast<int64_t>(in.Offset), ctx, written);
    // The bits are cleared after a successful write; a failed one leaves the mode alone.
    if (st.Ok() && (in.WriteFlags & fuse::WRITE_KILL_SUIDGID) != 0) {
        return killSuidGid(*n, f.get(), ctx);
    }
    return st;
}

// Asked for only when the kernel left it to us (HandleKillPriv): as on a local disk, the
// set-group-ID bit goes only together with group execute.
Status FileSystemConnector::killSuidGid(Inode& n, File* file, const fuse::Context& ctx) {
    fuse::Attr a;
    if (const Status st = n.node()->GetAttr(a, file, ctx); !st.Ok()) {
        return st;
    }
    const uint32_t perms = a.Mode & 07777;
    // Mode 06755 has both set-group-ID and group execute, so both special bits go and 0755
    // remains. Mode 02644 lacks group execute: only set-user-ID is a candidate, it is not set, and
    // the file is left unchanged without a Chmod.
    uint32_t kill = S_ISUID;
    if ((perms & (S_ISGID | S_IXGRP)) == (S_ISGID | S_IXGRP)) {
        kill |= S_ISGID;
    }
    if ((perms & kill) == 0) {
        return fuse::OK;
    }
    return n.node()->Chmod(file, perms & ~kill, ctx);
}

// Expects `mu` to be held. The list is a snapshot, kept between reads because offsets are
// positions in it; files that come and go meanwhile do not shift them. Offset 0 fetches it anew,
// so rewinding a directory shows its present content.
Status ConnectorDir::fill(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in) {
    if (!stream || in.Offset == 0) {
        std::vector<fuse::DirEntry> entries;
        const Status st = node->OpenDir(makeContext(in.hdr, cancel), entries);
        if (!st.Ok()) {
            return st;
        }
        entries.push_back({0x4000, ".", 0});
        entries.push_back({0x4000, "..", 0});
        stream = std::move(entries);
    }
    // An offset equal to the size is the normal end and gives an empty reply. With three files
    // plus "." and "..", offset 5 is the end and 6 is an error.
    if (in.Offset > stream->size()) {
        return EINVAL;
    }
    return fuse::OK;
}

Status ConnectorDir::ReadDir(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in,
                             fuse::DirEntryList& out) {
    return read(cancel, in, out, false);
}

Status ConnectorDir::ReadDirPlus(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in,
                                 fuse::DirEntryList& out) {
    return read(cancel, in, out, true);
}

Status ConnectorDir::read(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in,
                          fuse::DirEntryList& out, bool plus) {
    // Held for the whole call, so two reads of one handle cannot replace the list under each
    // other. The plus variant takes m_lookupLock inside it; code that holds m_lookupLock must
    // therefore not wait for `mu`.
    std::lock_guard lock(mu);
    if (const Status st = fill(cancel, in); !st.Ok()) {
        return st;
    }
    for (size_t i = in.Offset; i < stream->size(); ++i) {
        const auto& e = (*stream)[i];
        if (e.Name.empty()) {
            fuse::Log("got empty directory entry, mode {:o}.", e.Mode);
            continue;
        }
        if (!plus) {
            // False means that the reply is full. The loop stops there, and the entries left over
            // wait for a read with a higher offset.
            if (!out.Add(0, e.Name, e.Ino, e.Mode)) {
                break;
            }
            continue;
        }
        fuse::EntryOut* entry = out.AddDirLookupEntry(e);
        if (entry == nullptr) {
            break;
        }
        // Set ahead of the lookup so that "." and "..", which are not looked up, still carry a
        // number other than zero. For the rest, lookup uses the request's own header, whose node
        // id is this directory, and so acts as if the kernel had asked for each name.
        entry->Attr.Ino = 0xFFFFFFFF;
        if (e.Name != "." && e.Name != "..") {
            (void)rawFS->lookup(cancel, in.hdr, e.Name, *entry);
        }
    }
    return fuse::OK;
}

}  // namespace nodefs
