/*
 * Answers FUSE requests by calling the raw file system and leaving the outcome in the Request. A
 * handler reads its typed input record, passes on the names and the cancel handle where the call
 * takes them, and sets the status, the output record and, for variable-length replies, flatData or
 * fdData. Those views point at memory that the request or its reply area holds, so it must stay in
 * place until the reply is sent. doInit is the odd one: it negotiates the limits and features that
 * the server then works with, such as the ring and the protocol minor.
 */
#include "fuse/Handlers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fuse/Log.h"
#include "fuse/RingQueues.h"
#include "fuse/Server.h"

namespace fuse {
namespace {

// A buffer for the reply data of a request that names its size: never above what the
// negotiated limits let the kernel ask for, whatever the request says.
std::span<std::byte> outBuffer(Server& s, Request& r, size_t size) {
    // The clamp comes first, so both branches see the limited size. The result can therefore be
    // shorter than the request asked for, and callers must go by the span's length, not by
    // in.Size.
    size = std::min(size, s.MaxReplySize());
    if (r.replyArea.size() >= size) {
        return r.replyArea.first(size);  // made in place: no copy into the reply
    }
    s.allocOut(r, size);
    return r.bufferPoolOutputBuf.span();
}

// Only for opcodes whose request carries a name: the first entry is read without a check.
std::string_view name0(const Request& r) {
    return r.filenames[0];
}

// Matches these three names exactly; other names starting with "security." still reach the file
// system.
bool isSecurityLabel(std::string_view name) {
    return name == "security.capability" || name == "system.posix_acl_default" ||
           name == "system.posix_acl_access";
}

}  // namespace

// Negotiates the session. The order matters: the version checks come before any server state is
// stored, the granted flags decide the write limit, and the final minor decides both the ring and
// the length of the reply.
void doInit(Server& s, Request& r) {
    const InitIn& in = r.in<InitIn>();
    if (in.Major != kKernelVersion) {
        Log("Major versions does not match. Given {}, want {}\n", in.Major, kKernelVersion);
        r.status = EIO;
        return;
    }
    if (in.Minor < kMinimumMinorVersion) {
        Log("Minor version is less than we support. Given {}, want at least {}\n", in.Minor,
            kMinimumMinorVersion);
        r.status = EIO;
        return;
    }
    const MountOptions& o = s.Options();
    // Only what the kernel offered; never ATOMIC_O_TRUNC, and never bits 29 to 31, which mean
    // other things to Linux than to the original peer. Listings with attributes save a lookup
    // per entry; their records are always written in the kernel's full layout.
    uint32_t want = CAP_ASYNC_READ | CAP_BIG_WRITES | CAP_PARALLEL_DIROPS | CAP_READDIRPLUS;
    // Requests above 32 pages need the page count in the reply (minor 28 on).
    if (o.MaxWrite > kClassicMaxWrite && in.Minor >= 28) {
        want |= CAP_MAX_PAGES;
    }
    if (o.EnableLocks) {
        want |= CAP_POSIX_LOCKS | CAP_FLOCK_LOCKS;
    }
    // Exactly one of the two cache invalidation modes is requested: either the file system
    // invalidates cached data itself or the kernel does so when attributes change.
    want |= o.ExplicitDataCacheControl ? CAP_EXPLICIT_INVAL_DATA : CAP_AUTO_INVAL_DATA;
    if (o.HandleKillPriv && in.Minor >= 33) {
        want |= CAP_HANDLE_KILLPRIV_V2;
    }
    if (o.WritebackCache) {
        want |= CAP_WRITEBACK_CACHE;
    }
    // The intersection drops what this kernel did not offer. Later steps must test granted, not
    // want or the options.
    const uint32_t granted = in.Flags & want;
    s.storeKernelSettings(in, granted);

    InitOut& out = r.out<InitOut>();
    // Clears the whole record first, so fields not set below go out with their defaults instead of
    // leftover bytes.
    out = InitOut{};
    out.Major = kKernelVersion;
    out.Minor = kOurMinorVersion;
    out.MaxReadAhead = in.MaxReadAhead;
    out.Flags = granted;
    out.MaxBackground = static_cast<uint16_t>(o.MaxBackground);
    // Multiplying before dividing keeps the precision: a MaxBackground of 12 gives a threshold of
    // 9.
    out.CongestionThreshold = static_cast<uint16_t>(o.MaxBackground * 3 / 4);
    out.MaxWrite = static_cast<uint32_t>(o.MaxWrite);
    if ((granted & CAP_MAX_PAGES) != 0) {
        const size_t page = BufferPool::PageSize();
        // Rounds up so that the last partial page counts: with 4096-byte pages, a MaxWrite of
        // 1000000 needs 245 pages, not 244.
        out.MaxPages = static_cast<uint16_t>((static_cast<size_t>(o.MaxWrite) + page - 1) / page);
    } else if (out.MaxWrite > static_cast<uint32_t>(kClassicMaxWrite)) {
        // Without a granted page count the kernel cannot send larger requests, so the announced
        // write size falls back to the classic limit even if the options ask for more.
        out.MaxWrite = kClassicMaxWrite;
    }
    // The option can only lower the kernel's read-ahead; 0 leaves the kernel's value as it is.
    if (o.MaxReadAhead != 0 && static_cast<uint32_t>(o.MaxReadAhead) < out.MaxReadAhead) {
        out.MaxReadAhead = static_cast<uint32_t>(o.MaxReadAhead);
    }
    // Both sides speak the lower of the two minors. The checks below use out.Minor, so this must
    // come before them.
    if (out.Minor > in.Minor) {
        out.Minor = in.Minor;
    }
    // The second flag word follows the first record, from kernels that send it.
    uint32_t flags2 = 0;
    // The size check matters because the flag alone does not prove that the word arrived. If
    // either is missing, flags2 stays 0 and no ring is set up.
    if ((in.Flags & CAP_INIT_EXT) != 0 && r.arg.size() >= sizeof flags2) {
        std::memcpy(&flags2, r.arg.data(), sizeof flags2);
    }
    if (o.IoUring && (flags2 & CAP2_OVER_IO_URING) != 0 && out.Minor > 22 &&
        RingQueues::Available()) {
        out.Flags |= CAP_INIT_EXT;
        out.Flags2 = CAP2_OVER_IO_URING;
        // The kernel refuses entries smaller than its own largest request, whose page count
        // stays at its default when the reply names none.
        const size_t maxPages = out.MaxPages != 0 ? out.MaxPages : kDefaultMaxPages;
        const size_t pages = maxPages * BufferPool::PageSize();
        // The entry size is the largest of three needs. With 245 pages of 4096 bytes and a
        // MaxWrite of 1000000, the page total of 1003520 wins.
        s.acceptRing(std::max({size_t{8192}, static_cast<size_t>(out.MaxWrite), pages}));
    }
    s.setProtocolMinor(out.Minor);
    if (out.Minor <= 22) {
        // Kernels up to minor 22 expect a shorter init reply. The size is changed in a copy owned
        // by this request, because changing the entry behind r.handler would affect whoever else
        // uses it.
        r.handlerCopy = *r.handler;
        r.handlerCopy.OutputSize = kInitOutSentSize;
        r.handler = &r.handlerCopy;
    }
    r.status = OK;
}

void doLookup(Server& s, Request& r) {
    r.status = s.FileSystem()->Lookup(r.cancel.get(), r.inHeader(), name0(r), r.out<EntryOut>());
}

void doForget(Server& s, Request& r) {
    // With RememberInodes set, the file system is not told of this forget and keeps its lookup
    // count.
    if (!s.Options().RememberInodes) {
        s.FileSystem()->Forget(r.inHeader().NodeId, r.in<ForgetIn>().Nlookup);
    }
}

void doBatchForget(Server& s, Request& r) {
    const BatchForgetIn& in = r.in<BatchForgetIn>();
    const size_t want = static_cast<size_t>(in.Count) * sizeof(ForgetOne);
    if (r.arg.size() < want) {
        Log("Too few bytes for batch forget. Got {} bytes, want {} ({} entries)", r.arg.size(),
            want, in.Count);
    }
    // A short message is logged but not rejected: the whole records that did arrive are still
    // used. A Count of 5 with bytes for three and a half records gives n = 3.
    const size_t n = std::min<size_t>(in.Count, r.arg.size() / sizeof(ForgetOne));
    for (size_t i = 0; i < n; ++i) {
        ForgetOne f;
        // Copied out because the byte area need not be aligned for the record.
        std::memcpy(&f, r.arg.data() + i * sizeof f, sizeof f);
        if (s.Options().Debug) {
            Log("doBatchForget: rx {} {}/{}: FORGET i{} {{Nlookup={}}}", r.inHeader().Unique, i + 1,
                in.Count, f.NodeId, f.Nlookup);
        }
        // This node id is reserved for polling and is not passed on to the file system.
        if (f.NodeId == kPollNodeId) {
            continue;
        }
        s.FileSystem()->Forget(f.NodeId, f.Nlookup);
    }
}

void doGetAttr(Server& s, Request& r) {
    r.status = s.FileSystem()->GetAttr(r.cancel.get(), r.in<GetAttrIn>(), r.out<AttrOut>());
}

void doSetattr(Server& s, Request& r) {
    r.status = s.FileSystem()->SetAttr(r.cancel.get(), r.in<SetAttrIn>(), r.out<AttrOut>());
}

void doReadlink(Server& s, Request& r) {
    r.status = s.FileSystem()->Readlink(r.cancel.get(), r.inHeader(), r.flatStorage);
    // A view, not a copy: flatStorage must not be changed or resized after this point.
    r.flatData = std::as_bytes(std::span(r.flatStorage));
}

void doSymlink(Server& s, Request& r) {
    // The request carries the new link's name first and its target second; Symlink takes them the
    // other way round.
    r.status = s.FileSystem()->Symlink(r.cancel.get(), r.inHeader(), r.filenames[1], r.filenames[0],
                                       r.out<EntryOut>());
}

void doMknod(Server& s, Request& r) {
    r.status = s.FileSystem()->Mknod(r.cancel.get(), r.in<MknodIn>(), name0(r), r.out<EntryOut>());
}

void doMkdir(Server& s, Request& r) {
    r.status = s.FileSystem()->Mkdir(r.cancel.get(), r.in<MkdirIn>(), name0(r), r.out<EntryOut>());
}

void doUnlink(Server& s, Request& r) {
    r.status = s.FileSystem()->Unlink(r.cancel.get(), r.inHeader(), name0(r));
}

void doRmdir(Server& s, Request& r) {
    r.status = s.FileSystem()->Rmdir(r.cancel.get(), r.inHeader(), name0(r));
}

void doRename(Server& s, Request& r) {
    const Rename1In& in = r.in<Rename1In>();
    // The older request has no flags field. Zero-initialising the newer record lets both opcodes
    // share one Rename call, with the flags as 0.
    RenameIn r2{};
    r2.hdr = in.hdr;
    r2.Newdir = in.Newdir;
    r.status = s.FileSystem()->Rename(r.cancel.get(), r2, r.filenames[0], r.filenames[1]);
}

void doRename2(Server& s, Request& r) {
    r.status =
        s.FileSystem()->Rename(r.cancel.get(), r.in<RenameIn>(), r.filenames[0], r.filenames[1]);
}

void doLink(Server& s, Request& r) {
    r.status = s.FileSystem()->Link(r.cancel.get(), r.in<LinkIn>(), name0(r), r.out<EntryOut>());
}

void doOpen(Server& s, Request& r) {
    r.status = s.FileSystem()->Open(r.cancel.get(), r.in<OpenIn>(), r.out<OpenOut>());
}

void doOpenDir(Server& s, Request& r) {
    r.status = s.FileSystem()->OpenDir(r.cancel.get(), r.in<OpenIn>(), r.out<OpenOut>());
}

void doCreate(Server& s, Request& r) {
    r.status =
        s.FileSystem()->Create(r.cancel.get(), r.in<CreateIn>(), name0(r), r.out<CreateOut>());
}

void doRead(Server& s, Request& r) {
    const ReadIn& in = r.in<ReadIn>();
    std::span<std::byte> buf = outBuffer(s, r, in.Size);
    r.status = s.FileSystem()->Read(r.cancel.get(), in, buf, r.readResult);
    // A descriptor result is handed on unread, for the reply to take its data from. A result in
    // memory is resolved here, and the status from Bytes replaces the one from Read, so a late
    // failure is still reported.
    if (r.readResult.IsFd()) {
        r.fdData = r.readResult;
    } else if (r.readResult.HasValue() && r.status.Ok()) {
        auto [data, st] = r.readResult.Bytes(buf);
        r.flatData = data;
        r.status = st;
    }
}

void doWrite(Server& s, Request& r) {
    // Starts at 0, so a file system that fails without setting a count reports no bytes written.
    uint32_t n = 0;
    r.status = s.FileSystem()->Write(r.cancel.get(), r.in<WriteIn>(), r.arg, n);
    r.out<WriteOut>().Size = n;
}

void doCopyFileRange(Server& s, Request& r) {
    uint32_t n = 0;
    r.status = s.FileSystem()->CopyFileRange(r.cancel.get(), r.in<CopyFileRangeIn>(), n);
    r.out<WriteOut>().Size = n;
}

void doStatFs(Server& s, Request& r) {
    StatfsOut& out = r.out<StatfsOut>();
    r.status = s.FileSystem()->StatFs(r.cancel.get(), r.inHeader(), out);
    // A file system without StatFs gets an empty record and success, so that callers of statfs do
    // not fail. Other errors pass through.
    if (r.status == ENOSYS) {
        out = StatfsOut{};
        r.status = OK;
    }
}

void doRelease(Server& s, Request& r) {
    s.FileSystem()->Release(r.cancel.get(), r.in<ReleaseIn>());
    r.status = OK;
}

void doReleaseDir(Server& s, Request& r) {
    s.FileSystem()->ReleaseDir(r.in<ReleaseIn>());
    r.status = OK;
}

void doFlush(Server& s, Request& r) {
    r.status = s.FileSystem()->Flush(r.cancel.get(), r.in<FlushIn>());
}

void doFsync(Server& s, Request& r) {
    r.status = s.FileSystem()->Fsync(r.cancel.get(), r.in<FsyncIn>());
}

void doFsyncDir(Server& s, Request& r) {
    r.status = s.FileSystem()->FsyncDir(r.cancel.get(), r.in<FsyncIn>());
}

void doSetXAttr(Server& s, Request& r) {
    // parse() split the name off; the rest of the argument area is the value.
    const SetXAttrIn& in = r.in<SetXAttrIn>();
    // The declared size cannot reach past the bytes that arrived: 10 declared with 6 present gives
    // a value of 6 bytes.
    std::span<const std::byte> value = r.arg.first(std::min<size_t>(r.arg.size(), in.Size));
    r.status = s.FileSystem()->SetXAttr(r.cancel.get(), in, name0(r), value);
}

// Serves both reading one attribute and listing the names; the opcode tells them apart.
void doGetXAttr(Server& s, Request& r) {
    if (s.Options().DisableXAttrs) {
        r.status = ENOSYS;
        return;
    }
    const bool isGet = r.inHeader().Opcode == OP_GETXATTR;
    // isGet must be tested first, since a list request carries no name for name0 to read.
    if (isGet && s.Options().IgnoreSecurityLabels && isSecurityLabel(name0(r))) {
        r.status = ENODATA;
        return;
    }
    const GetXAttrIn& in = r.in<GetXAttrIn>();
    std::span<std::byte> buf = outBuffer(s, r, in.Size);
    uint32_t n = 0;
    if (isGet) {
        r.status = s.FileSystem()->GetXAttr(r.cancel.get(), r.inHeader(), name0(r), buf, n);
    } else {
        r.status = s.FileSystem()->ListXAttr(r.cancel.get(), r.inHeader(), buf, n);
    }
    // A size of 0 asks how much room is needed. For a 20-byte value the file system answers ERANGE
    // with n = 20, which becomes a successful reply carrying 20. With a nonzero size, ERANGE stays
    // an error.
    if (in.Size == 0 && r.status == ERANGE) {
        r.status = OK;
        r.out<GetXAttrOut>().Size = n;
    } else if (r.status.Ok()) {
        // The minimum keeps the view inside the buffer even if n is larger, as it may be when a
        // size query ends with OK.
        r.flatData = buf.first(std::min<size_t>(n, buf.size()));
        r.out<GetXAttrOut>().Size = n;
    }
}

void doRemoveXAttr(Server& s, Request& r) {
    r.status = s.FileSystem()->RemoveXAttr(r.cancel.get(), r.inHeader(), name0(r));
}

void doAccess(Server& s, Request& r) {
    r.status = s.FileSystem()->Access(r.cancel.get(), r.in<AccessIn>());
}

void doGetLk(Server& s, Request& r) {
    r.status = s.FileSystem()->GetLk(r.cancel.get(), r.in<LkIn>(), r.out<LkOut>());
}

void doSetLk(Server& s, Request& r) {
    r.status = s.FileSystem()->SetLk(r.cancel.get(), r.in<LkIn>());
}

void doSetLkw(Server& s, Request& r) {
    r.status = s.FileSystem()->SetLkw(r.cancel.get(), r.in<LkIn>());
}

void doReadDir(Server& s, Request& r) {
    const ReadIn& in = r.in<ReadIn>();
    std::span<std::byte> buf = outBuffer(s, r, in.Size);
    // The list packs entries straight into the reply buffer, starting from the requested offset,
    // so flatData below needs no copy.
    DirEntryList list(buf, in.Offset);
    r.status = s.FileSystem()->ReadDir(r.cancel.get(), in, list);
    r.flatData = list.bytes();
}

void doReadDirPlus(Server& s, Request& r) {
    const ReadIn& in = r.in<ReadIn>();
    std::span<std::byte> buf = outBuffer(s, r, in.Size);
    DirEntryList list(buf, in.Offset);
    r.status = s.FileSystem()->ReadDirPlus(r.cancel.get(), in, list);
    r.flatData = list.bytes();
}

// Sets no status here; the server's interrupt handling decides the outcome.
void doInterrupt(Server& s, Request& r) {
    s.interrupt(r);
}

void doDestroy(Server&, Request& r) {
    r.status = OK;
}

// Refused without asking the file system.
void doIoctl(Server&, Request& r) {
    r.status = ENOSYS;
}

void doNotImplemented(Server&, Request& r) {
    r.status = ENOSYS;
}

void doFallocate(Server& s, Request& r) {
    r.status = s.FileSystem()->Fallocate(r.cancel.get(), r.in<FallocateIn>());
}

void doLseek(Server& s, Request& r) {
    r.status = s.FileSystem()->Lseek(r.cancel.get(), r.in<LseekIn>(), r.out<LseekOut>());
}

void doNotifyReply(Server& s, Request& r) {
    s.notifyReply(r);
}

}  // namespace fuse
