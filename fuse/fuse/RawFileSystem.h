/*
 * Defines the abstract boundary between request transport and file system: a request is decoded
 * into a typed record plus views of names and data, and the answer comes back through the
 * reference parameters. The Status result decides what is sent; on the ring path a nonzero status
 * drops the whole payload, so outputs of a failed call never reach the kernel.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuse/Protocol.h"
#include "fuse/Types.h"

namespace fuse {

class Server;

// The node-id based interface the server calls, one operation per implemented opcode. Output
// records arrive cleared; buffers hold exactly the bytes the kernel asked for. Called from
// several threads at once.
class RawFileSystem {
public:
    virtual ~RawFileSystem() = default;

    using Cancel = const CancelSignal*;

    virtual Status Access(Cancel, const AccessIn& in) = 0;
    virtual Status CopyFileRange(Cancel, const CopyFileRangeIn& in, uint32_t& written) = 0;
    virtual Status Create(Cancel, const CreateIn& in, std::string_view name, CreateOut& out) = 0;
    virtual Status Fallocate(Cancel, const FallocateIn& in) = 0;
    virtual Status Flush(Cancel, const FlushIn& in) = 0;
    // Gives back nlookup references at once and has no reply, so it cannot fail. After three
    // successful lookups of a node, a Forget with 2 leaves one reference and the node id must stay
    // valid.
    virtual void Forget(uint64_t nodeId, uint64_t nlookup) = 0;
    virtual Status Fsync(Cancel, const FsyncIn& in) = 0;
    virtual Status FsyncDir(Cancel, const FsyncIn& in) = 0;
    virtual Status GetAttr(Cancel, const GetAttrIn& in, AttrOut& out) = 0;
    virtual Status GetLk(Cancel, const LkIn& in, LkOut& out) = 0;
    // An empty dest is a size query: size then carries the value's length and no bytes are copied.
    virtual Status GetXAttr(Cancel, const InHeader& h, std::string_view attr,
                            std::span<std::byte> dest, uint32_t& size) = 0;
    virtual void Init(Server* server) = 0;
    virtual Status Link(Cancel, const LinkIn& in, std::string_view name, EntryOut& out) = 0;
    virtual Status ListXAttr(Cancel, const InHeader& h, std::span<std::byte> dest,
                             uint32_t& size) = 0;
    virtual Status Lookup(Cancel, const InHeader& h, std::string_view name, EntryOut& out) = 0;
    virtual Status Lseek(Cancel, const LseekIn& in, LseekOut& out) = 0;
    virtual Status Mkdir(Cancel, const MkdirIn& in, std::string_view name, EntryOut& out) = 0;
    virtual Status Mknod(Cancel, const MknodIn& in, std::string_view name, EntryOut& out) = 0;
    virtual Status Open(Cancel, const OpenIn& in, OpenOut& out) = 0;
    virtual Status OpenDir(Cancel, const OpenIn& in, OpenOut& out) = 0;
    virtual Status Read(Cancel, const ReadIn& in, std::span<std::byte> buf, ReadResult& out) = 0;
    virtual Status ReadDir(Cancel, const ReadIn& in, DirEntryList& out) = 0;
    // Unlike ReadDir, each entry returned here other than "." and ".." also counts as a lookup, to
    // be balanced by Forget.
    virtual Status ReadDirPlus(Cancel, const ReadIn& in, DirEntryList& out) = 0;
    virtual Status Readlink(Cancel, const InHeader& h, std::string& target) = 0;
    virtual void Release(Cancel, const ReleaseIn& in) = 0;
    virtual void ReleaseDir(const ReleaseIn& in) = 0;
    virtual Status RemoveXAttr(Cancel, const InHeader& h, std::string_view attr) = 0;
    virtual Status Rename(Cancel, const RenameIn& in, std::string_view oldName,
                          std::string_view newName) = 0;
    virtual Status Rmdir(Cancel, const InHeader& h, std::string_view name) = 0;
    virtual Status SetAttr(Cancel, const SetAttrIn& in, AttrOut& out) = 0;
    virtual void SetDebug(bool debug) = 0;
    virtual Status SetLk(Cancel, const LkIn& in) = 0;
    // Waits for a conflicting lock to go away. On the ring path the wait holds the queue's thread,
    // so watching the cancel signal matters here.
    virtual Status SetLkw(Cancel, const LkIn& in) = 0;
    virtual Status SetXAttr(Cancel, const SetXAttrIn& in, std::string_view attr,
                            std::span<const std::byte> value) = 0;
    virtual Status StatFs(Cancel, const InHeader& h, StatfsOut& out) = 0;
    virtual std::string String() = 0;
    // The link's contents come before its name; both are string views, so swapped arguments still
    // compile.
    virtual Status Symlink(Cancel, const InHeader& h, std::string_view target,
                           std::string_view name, EntryOut& out) = 0;
    virtual Status Unlink(Cancel, const InHeader& h, std::string_view name) = 0;
    // On the ring path data points into an entry that the kernel refills after the reply, so keep
    // no view of it. Cached writes of 262144 bytes or more may run on a writer thread alongside
    // other calls.
    virtual Status Write(Cancel, const WriteIn& in, std::span<const std::byte> data,
                         uint32_t& written) = 0;
};

}  // namespace fuse
