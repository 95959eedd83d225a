/*
 * Declares the layer that turns raw requests, which name inodes and open files by number, into
 * calls on Node objects, plus the directory stream kept for a directory handle. Two separate
 * handle maps are in play, m_inodeMap for node ids and the mount's openFiles for file handles, so
 * a number from one means nothing in the other. Inodes stay in their map while their registration
 * count is above zero, and a Forget request is how the kernel gives counts back. Tree links are
 * guarded by the mount's treeLock and each handle map by its own mutex.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fuse/RawFileSystem.h"
#include "fuse/Server.h"
#include "nodefs/HandleMap.h"
#include "nodefs/Inode.h"
#include "nodefs/Node.h"
#include "nodefs/Options.h"

namespace nodefs {

// Declared ahead because registerFileHandle takes a pointer to it, while its full definition below
// points back to the connector.
struct ConnectorDir;

// Owns the inode tree of one mount, maps kernel node ids to inodes and bridges the server's
// raw requests to the nodes and open files.
class FileSystemConnector : public fuse::RawFileSystem {
public:
    // Without options: 1 s entry and attribute timeouts, no negative entries, the process's
    // owner.
    FileSystemConnector(std::shared_ptr<Node> root, const Options* opts);
    ~FileSystemConnector() override;

    void SetDebug(bool debug) override;
    [[nodiscard]] bool debug() const { return m_debug; }
    // Null until a server has been stored; the pointer is borrowed.
    [[nodiscard]] fuse::Server* server() const { return m_server; }
    // The connector keeps ownership, so the pointer must not outlive it.
    [[nodiscard]] Inode* RootNode() const { return m_rootNode.get(); }
    // Being const, the reference allows queries such as Count, Decode and Has, but no Register or
    // Forget from outside.
    [[nodiscard]] const PortableHandleMap& inodeMap() const { return m_inodeMap; }

    // The raw interface.
    fuse::Status Access(Cancel, const fuse::AccessIn& in) override;
    fuse::Status CopyFileRange(Cancel, const fuse::CopyFileRangeIn& in, uint32_t& written) override;
    // Combines a lookup and an open in one request, so the reply has to carry both the entry and
    // the new file handle.
    fuse::Status Create(Cancel, const fuse::CreateIn& in, std::string_view name,
                        fuse::CreateOut& out) override;
    fuse::Status Fallocate(Cancel, const fuse::FallocateIn& in) override;
    fuse::Status Flush(Cancel, const fuse::FlushIn& in) override;
    // FORGET has no reply in the FUSE protocol, hence no status. nlookup may be above 1: the
    // kernel batches the references it collected from several entry replies and returns them in
    // one request.
    void Forget(uint64_t nodeId, uint64_t nlookup) override;
    fuse::Status Fsync(Cancel, const fuse::FsyncIn& in) override;
    fuse::Status FsyncDir(Cancel, const fuse::FsyncIn& in) override;
    fuse::Status GetAttr(Cancel, const fuse::GetAttrIn& in, fuse::AttrOut& out) override;
    fuse::Status GetLk(Cancel, const fuse::LkIn& in, fuse::LkOut& out) override;
    // size is separate from dest because a request may come with an empty buffer just to ask how
    // long the value is.
    fuse::Status GetXAttr(Cancel, const fuse::InHeader& h, std::string_view attr,
                          std::span<std::byte> dest, uint32_t& size) override;
    void Init(fuse::Server* server) override;
    fuse::Status Link(Cancel, const fuse::LinkIn& in, std::string_view name,
                      fuse::EntryOut& out) override;
    fuse::Status ListXAttr(Cancel, const fuse::InHeader& h, std::span<std::byte> dest,
                           uint32_t& size) override;
    fuse::Status Lookup(Cancel, const fuse::InHeader& h, std::string_view name,
                        fuse::EntryOut& out) override;
    fuse::Status Lseek(Cancel, const fuse::LseekIn& in, fuse::LseekOut& out) override;
    fuse::Status Mkdir(Cancel, const fuse::MkdirIn& in, std::string_view name,
                       fuse::EntryOut& out) override;
    fuse::Status Mknod(Cancel, const fuse::MknodIn& in, std::string_view name,
                       fuse::EntryOut& out) override;
    fuse::Status Open(Cancel, const fuse::OpenIn& in, fuse::OpenOut& out) override;
    fuse::Status OpenDir(Cancel, const fuse::OpenIn& in, fuse::OpenOut& out) override;
    fuse::Status Read(Cancel, const fuse::ReadIn& in, std::span<std::byte> buf,
                      fuse::ReadResult& out) override;
    fuse::Status ReadDir(Cancel, const fuse::ReadIn& in, fuse::DirEntryList& out) override;
    // In the FUSE protocol an entry returned here with its attributes counts as a lookup, except
    // for "." and "..", so the kernel will later forget it like one that came from Lookup.
    fuse::Status ReadDirPlus(Cancel, const fuse::ReadIn& in, fuse::DirEntryList& out) override;
    fuse::Status Readlink(Cancel, const fuse::InHeader& h, std::string& target) override;
    // Returns nothing because the descriptor is already gone by then; an error meant for close()
    // has to come from Flush.
    void Release(Cancel, const fuse::ReleaseIn& in) override;
    void ReleaseDir(const fuse::ReleaseIn& in) override;
    fuse::Status RemoveXAttr(Cancel, const fuse::InHeader& h, std::string_view attr) override;
    fuse::Status Rename(Cancel, const fuse::RenameIn& in, std::string_view oldName,
                        std::string_view newName) override;
    fuse::Status Rmdir(Cancel, const fuse::InHeader& h, std::string_view name) override;
    fuse::Status SetAttr(Cancel, const fuse::SetAttrIn& in, fuse::AttrOut& out) override;
    fuse::Status SetLk(Cancel, const fuse::LkIn& in) override;
    // Unlike SetLk, which fails at once on a conflict, this one may wait for the lock, so a
    // request can stay in progress for a long time.
    fuse::Status SetLkw(Cancel, const fuse::LkIn& in) override;
    fuse::Status SetXAttr(Cancel, const fuse::SetXAttrIn& in, std::string_view attr,
                          std::span<const std::byte> value) override;
    fuse::Status StatFs(Cancel, const fuse::InHeader& h, fuse::StatfsOut& out) override;
    std::string String() override;
    fuse::Status Symlink(Cancel, const fuse::InHeader& h, std::string_view target,
                         std::string_view name, fuse::EntryOut& out) override;
    fuse::Status Unlink(Cancel, const fuse::InHeader& h, std::string_view name) override;
    fuse::Status Write(Cancel, const fuse::WriteIn& in, std::span<const std::byte> data,
                       uint32_t& written) override;

    // The lookup of a LOOKUP request (also used for READDIRPLUS entries).
    fuse::Status lookup(Cancel cancel, const fuse::InHeader& h, std::string_view name,
                        fuse::EntryOut& out);

private:
    // Shared ownership keeps the inode alive for the running request even if a concurrent forget
    // drops it from the map.
    std::shared_ptr<Inode> toInode(uint64_t nodeId);
    bool forget(uint64_t nodeId, uint64_t nlookup);  // true: time to give memory back
    void forgetLocked(uint64_t nodeId, uint64_t nlookup);
    std::pair<uint64_t, uint64_t> lookupUpdate(const std::shared_ptr<Inode>& inode);
    // `known`: the child's attributes when the caller has them already.
    void childLookup(fuse::EntryOut& out, const std::shared_ptr<Inode>& child,
                     const fuse::Context& ctx, const fuse::Attr* known = nullptr);
    fuse::Status internalLookup(fuse::Attr& out, Inode* parent, std::string_view name,
                                const fuse::Context& ctx, std::shared_ptr<Inode>& child);
    // The shared pointer lets a request finish with the record while another thread releases the
    // handle.
    std::shared_ptr<OpenedFile> getOpenedFile(uint64_t fh);
    std::pair<uint64_t, std::shared_ptr<OpenedFile>> registerFileHandle(
        Inode* inode, std::shared_ptr<ConnectorDir> dir, std::shared_ptr<File> file,
        uint32_t flags);
    // Hands the record back so that the caller can still reach its file or directory stream after
    // the id is gone.
    std::shared_ptr<OpenedFile> unregisterFileHandle(uint64_t handle, Inode* inode);
    fuse::Status killSuidGid(Inode& n, File* file, const fuse::Context& ctx);
    fuse::Status finishCreate(fuse::Status st, const std::shared_ptr<Inode>& child,
                              fuse::EntryOut& out, const fuse::Context& ctx);

    bool m_debug = false;
    fuse::Server* m_server = nullptr;
    bool m_keepCache = false;  // opens keep the page cache: the kernel checks it on its own
    // Ids from this map start at 2. FUSE fixes the root's node id at 1, so Register can never have
    // produced the root's id.
    PortableHandleMap m_inodeMap;
    std::shared_ptr<Inode> m_rootNode;
    // Inodes hold raw pointers to this object. Members are destroyed in reverse order of
    // declaration, so unless released earlier the mount goes before m_rootNode and m_inodeMap;
    // code that runs while an inode or node is destroyed must not reach for the mount.
    std::unique_ptr<FileSystemMount> m_mount;
    std::mutex m_lookupLock;
    uint64_t m_peakKnown = 0;  // most inodes known since memory was last given back
    static constexpr uint64_t kTrimAfterForgotten = 1024;
};

// The directory stream of one directory handle.
struct ConnectorDir {
    // Borrowed like the inode below, which shares ownership of its node and so keeps it alive.
    Node* node = nullptr;
    Inode* inode = nullptr;  // outlives its open handles; a strong reference would be a cycle
    FileSystemConnector* rawFS = nullptr;
    std::mutex mu;
    // An empty optional means no listing is held, which differs from an empty vector, the listing
    // of a directory without entries.
    std::optional<std::vector<fuse::DirEntry>> stream;

    fuse::Status ReadDir(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in,
                         fuse::DirEntryList& out);
    fuse::Status ReadDirPlus(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in,
                             fuse::DirEntryList& out);

private:
    fuse::Status fill(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in);
    // Common reader behind both public calls; plus selects the variant with attributes.
    fuse::Status read(fuse::RawFileSystem::Cancel cancel, const fuse::ReadIn& in,
                      fuse::DirEntryList& out, bool plus);
};

}  // namespace nodefs
