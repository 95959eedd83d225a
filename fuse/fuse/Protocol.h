/*
 * Describes the bytes exchanged with the kernel as plain structs laid over the buffers. Each
 * request record starts with InHeader, so one pointer to the start of the message reaches header
 * and fields alike; reply records leave out OutHeader, which is filled in separately. Field order,
 * widths and padding are the wire format and must not be rearranged, and the size assertions catch
 * many slips. The sizes also stand in the table of Opcodes.cpp and have to agree with it.
 */
#pragma once

// Kernel protocol records in the Linux layout of minor 33, the same as minor 23's for every
// record we use. Kernels that offer less (down to minor 8) get the shorter records of their
// version: see OpHandler in Request.h.

#include <cstdint>
#include <string_view>

#include "fuse/Attr.h"
#include "fuse/Types.h"

namespace fuse {

inline constexpr uint32_t kKernelVersion = 7;
inline constexpr uint32_t kMinimumMinorVersion = 8;
// Minor 23 brings flagged renames (RENAME2), 33 clearing of set-ID bits by the file system.
// No record we use changes between the two.
inline constexpr uint32_t kOurMinorVersion = 33;
inline constexpr uint64_t kRootId = 1;
inline constexpr uint64_t kPollNodeId = ~uint64_t{0};
// Largest read and write the server negotiates; kernels that cannot take the page count
// (no CAP_MAX_PAGES) send at most kClassicMaxWrite.
inline constexpr int kMaxKernelWrite = 1 << 20;
inline constexpr int kClassicMaxWrite = 131072;
// Pages per request the kernel keeps when the reply names no page count (no CAP_MAX_PAGES).
inline constexpr uint32_t kDefaultMaxPages = 32;
// Name in the root kept for a polling helper file of the server; never created.
inline constexpr std::string_view kPollName = ".cofferix-poll-file";
static_assert(kPollName.size() == 19);

// The numbers up to OP_STATX are the kernel's own and cannot be changed. Gaps such as 7 and 19
// fall back to a generic name in the handler table.
enum Opcode : uint32_t {
    OP_LOOKUP = 1,
    OP_FORGET = 2,
    OP_GETATTR = 3,
    OP_SETATTR = 4,
    OP_READLINK = 5,
    OP_SYMLINK = 6,
    OP_MKNOD = 8,
    OP_MKDIR = 9,
    OP_UNLINK = 10,
    OP_RMDIR = 11,
    OP_RENAME = 12,
    OP_LINK = 13,
    OP_OPEN = 14,
    OP_READ = 15,
    OP_WRITE = 16,
    OP_STATFS = 17,
    OP_RELEASE = 18,
    OP_FSYNC = 20,
    OP_SETXATTR = 21,
    OP_GETXATTR = 22,
    OP_LISTXATTR = 23,
    OP_REMOVEXATTR = 24,
    OP_FLUSH = 25,
    OP_INIT = 26,
    OP_OPENDIR = 27,
    OP_READDIR = 28,
    OP_RELEASEDIR = 29,
    OP_FSYNCDIR = 30,
    OP_GETLK = 31,
    OP_SETLK = 32,
    OP_SETLKW = 33,
    OP_ACCESS = 34,
    OP_CREATE = 35,
    OP_INTERRUPT = 36,
    OP_BMAP = 37,
    OP_DESTROY = 38,
    OP_IOCTL = 39,
    OP_POLL = 40,
    OP_NOTIFY_REPLY = 41,
    OP_BATCH_FORGET = 42,
    OP_FALLOCATE = 43,
    OP_READDIRPLUS = 44,
    OP_RENAME2 = 45,
    OP_LSEEK = 46,
    OP_COPY_FILE_RANGE = 47,
    // Sent by newer kernels; the volume answers ENOSYS, which the kernel remembers (it falls
    // back to GETATTR for statx and stops asking).
    OP_SYNCFS = 50,
    OP_TMPFILE = 51,
    OP_STATX = 52,
    // From here on the numbers are the server's, not request opcodes of the kernel: they give
    // outgoing notifications a slot, name and decoder in the handler table.
    OP_NOTIFY_INVAL_ENTRY = 100,
    OP_NOTIFY_INVAL_INODE = 101,
    OP_NOTIFY_STORE = 102,
    OP_NOTIFY_RETRIEVE = 103,
    OP_NOTIFY_DELETE = 104,
    // One past the highest number: it sizes the handler table and bounds its lookups, so it has to
    // grow with a higher opcode.
    OP_COUNT = 105,
};

// INIT capability bits.
inline constexpr uint32_t CAP_ASYNC_READ = 0x1;
inline constexpr uint32_t CAP_POSIX_LOCKS = 0x2;
inline constexpr uint32_t CAP_ATOMIC_O_TRUNC = 0x8;
inline constexpr uint32_t CAP_BIG_WRITES = 0x20;
inline constexpr uint32_t CAP_FLOCK_LOCKS = 0x400;
inline constexpr uint32_t CAP_AUTO_INVAL_DATA = 0x1000;
inline constexpr uint32_t CAP_READDIRPLUS = 0x2000;
inline constexpr uint32_t CAP_PARALLEL_DIROPS = 0x40000;
inline constexpr uint32_t CAP_MAX_PAGES = 0x400000;
inline constexpr uint32_t CAP_EXPLICIT_INVAL_DATA = 0x2000000;
inline constexpr uint32_t CAP_WRITEBACK_CACHE = 0x10000;
inline constexpr uint32_t CAP_HANDLE_KILLPRIV_V2 = 0x10000000;
// The second flag word follows the first in the INIT request and reply.
inline constexpr uint32_t CAP_INIT_EXT = 0x40000000;
// Second-word bits.
inline constexpr uint32_t CAP2_OVER_IO_URING = 0x200;  // bit 41 of the 64-bit word

// WRITE flag (with CAP_HANDLE_KILLPRIV_V2): the writer may not keep set-ID bits.
inline constexpr uint32_t WRITE_KILL_SUIDGID = 0x4;

// SETATTR valid bits.
inline constexpr uint32_t FATTR_MODE = 0x1;
inline constexpr uint32_t FATTR_UID = 0x2;
inline constexpr uint32_t FATTR_GID = 0x4;
inline constexpr uint32_t FATTR_SIZE = 0x8;
inline constexpr uint32_t FATTR_ATIME = 0x10;
inline constexpr uint32_t FATTR_MTIME = 0x20;
inline constexpr uint32_t FATTR_FH = 0x40;
// Asks for the server's current time in place of the Atime fields; FATTR_MTIME_NOW does the same
// for Mtime.
inline constexpr uint32_t FATTR_ATIME_NOW = 0x80;
inline constexpr uint32_t FATTR_MTIME_NOW = 0x100;
inline constexpr uint32_t FATTR_KILL_SUIDGID = 0x800;  // with CAP_HANDLE_KILLPRIV_V2

// Length counts the whole message including these 40 bytes. Unique identifies the request and is
// copied into its reply.
struct InHeader {
    uint32_t Length = 0;
    uint32_t Opcode = 0;
    uint64_t Unique = 0;
    uint64_t NodeId = 0;
    uint32_t Uid = 0;
    uint32_t Gid = 0;
    uint32_t Pid = 0;
    uint32_t Padding = 0;

    // The fuse:: is needed because inside this struct Caller names the method.
    [[nodiscard]] fuse::Caller Caller() const {
        fuse::Caller c;
        c.Uid = Uid;
        c.Gid = Gid;
        c.Pid = Pid;
        return c;
    }
};
static_assert(sizeof(InHeader) == 40);

struct OutHeader {
    uint32_t Length = 0;
    int32_t Status = 0;
    uint64_t Unique = 0;
};
static_assert(sizeof(OutHeader) == 16);

struct ForgetIn {
    InHeader hdr;
    uint64_t Nlookup;
};
static_assert(sizeof(ForgetIn) == 48);

// Count entries of ForgetOne, 16 bytes each, follow: with Count 3 the message is 48 + 48 = 96
// bytes long.
struct BatchForgetIn {
    InHeader hdr;
    uint32_t Count;
    uint32_t Dummy;
};
static_assert(sizeof(BatchForgetIn) == 48);

struct ForgetOne {
    uint64_t NodeId;
    uint64_t Nlookup;
};

inline constexpr uint32_t GETATTR_FH = 0x1;

struct GetAttrIn {
    InHeader hdr;
    // Fh counts only with GETATTR_FH set here. Below minor 9 both fields are padded with zeros, so
    // no handle is taken from them.
    uint32_t GetattrFlags;
    uint32_t Dummy;
    uint64_t Fh;
};
static_assert(sizeof(GetAttrIn) == 56);

struct SetAttrIn {
    InHeader hdr;
    // FATTR_ bits naming the fields that count: 0x9 is FATTR_MODE and FATTR_SIZE, so only Mode and
    // Size are to be applied and values elsewhere mean nothing.
    uint32_t Valid;
    uint32_t Padding;
    uint64_t Fh;
    uint64_t Size;
    uint64_t LockOwner;
    uint64_t Atime;
    uint64_t Mtime;
    uint64_t Ctime;
    uint32_t Atimensec;
    uint32_t Mtimensec;
    uint32_t Ctimensec;
    uint32_t Mode;
    uint32_t Unused4;
    uint32_t Uid;
    uint32_t Gid;
    uint32_t Unused5;
};
static_assert(sizeof(SetAttrIn) == 128);

struct MknodIn {
    InHeader hdr;
    uint32_t Mode;
    uint32_t Rdev;
    uint32_t Umask;
    uint32_t Padding;
};
static_assert(sizeof(MknodIn) == 56);

struct MkdirIn {
    InHeader hdr;
    uint32_t Mode;
    uint32_t Umask;
};
static_assert(sizeof(MkdirIn) == 48);

// Has no flags; RENAME2 uses RenameIn. Both are followed by the old and the new name, and
// hdr.NodeId is the old directory.
struct Rename1In {
    InHeader hdr;
    uint64_t Newdir;
};
static_assert(sizeof(Rename1In) == 48);

struct RenameIn {
    InHeader hdr;
    uint64_t Newdir;
    uint32_t Flags;
    uint32_t Padding;
};
static_assert(sizeof(RenameIn) == 56);

struct LinkIn {
    InHeader hdr;
    uint64_t Oldnodeid;
};
static_assert(sizeof(LinkIn) == 48);

struct OpenIn {
    InHeader hdr;
    uint32_t Flags;
    uint32_t Mode;
};
static_assert(sizeof(OpenIn) == 48);

struct CreateIn {
    InHeader hdr;
    uint32_t Flags;
    uint32_t Mode;
    uint32_t Umask;
    uint32_t Padding;
};
static_assert(sizeof(CreateIn) == 56);

// Shared by READ, READDIR and READDIRPLUS. Kernels below minor 9 stop after ReadFlags, at 40 + 8 +
// 8 + 4 + 4 = 64 bytes, so LockOwner and Flags then read as zero.
struct ReadIn {
    InHeader hdr;
    uint64_t Fh;
    uint64_t Offset;
    uint32_t Size;
    uint32_t ReadFlags;
    uint64_t LockOwner;
    uint32_t Flags;
    uint32_t Padding;
};
static_assert(sizeof(ReadIn) == 80);

struct WriteIn {
    InHeader hdr;
    uint64_t Fh;
    uint64_t Offset;
    uint32_t Size;
    uint32_t WriteFlags;
    uint64_t LockOwner;
    uint32_t Flags;
    uint32_t Padding;
};
static_assert(sizeof(WriteIn) == 80);

struct ReleaseIn {
    InHeader hdr;
    uint64_t Fh;
    uint32_t Flags;
    uint32_t ReleaseFlags;
    uint64_t LockOwner;
};
static_assert(sizeof(ReleaseIn) == 64);

struct FlushIn {
    InHeader hdr;
    uint64_t Fh;
    uint32_t Unused;
    uint32_t Padding;
    uint64_t LockOwner;
};
static_assert(sizeof(FlushIn) == 64);

struct FsyncIn {
    InHeader hdr;
    uint64_t Fh;
    uint32_t FsyncFlags;
    uint32_t Padding;
};
static_assert(sizeof(FsyncIn) == 56);

// Followed by the name, a zero byte and Size bytes of value. The record keeps this length only
// while SETXATTR_EXT is not granted at INIT; with it the kernel sends a longer one, and parse
// would look for the name in the wrong place.
struct SetXAttrIn {
    InHeader hdr;
    uint32_t Size;
    uint32_t Flags;
};
static_assert(sizeof(SetXAttrIn) == 48);

struct GetXAttrIn {
    InHeader hdr;
    // 0 asks for the needed length alone, answered with GetXAttrOut; otherwise it is the room for
    // the data itself.
    uint32_t Size;
    uint32_t Padding;
};
static_assert(sizeof(GetXAttrIn) == 48);

// Newer kernels send more than these 56 bytes; parse leaves the rest in arg, which is where a
// second flag word is found.
struct InitIn {
    InHeader hdr;
    uint32_t Major;
    uint32_t Minor;
    uint32_t MaxReadAhead;
    uint32_t Flags;
};
static_assert(sizeof(InitIn) == 56);

struct LkIn {
    InHeader hdr;
    uint64_t Fh;
    uint64_t Owner;
    // Has to be 24 bytes for the total to hold: 40 + 8 + 8 + 24 + 8 = 88.
    FileLock Lk;
    uint32_t LkFlags;
    uint32_t Padding;
};
static_assert(sizeof(LkIn) == 88);

struct AccessIn {
    InHeader hdr;
    uint32_t Mask;
    uint32_t Padding;
};
static_assert(sizeof(AccessIn) == 48);

struct InterruptIn {
    InHeader hdr;
    // The request to be interrupted, unlike hdr.Unique, which belongs to this message.
    uint64_t Unique;
};
static_assert(sizeof(InterruptIn) == 48);

struct IoctlIn {
    InHeader hdr;
    uint64_t Fh;
    uint32_t Flags;
    uint32_t Cmd;
    uint64_t Arg;
    // InSize bytes of input follow the record; OutSize is the most the reply may carry.
    uint32_t InSize;
    uint32_t OutSize;
};
static_assert(sizeof(IoctlIn) == 72);

struct NotifyRetrieveIn {
    InHeader hdr;
    uint64_t Dummy1;
    uint64_t Offset;
    uint32_t Size;
    uint32_t Dummy2;
    uint64_t Dummy3;
    uint64_t Dummy4;
};
static_assert(sizeof(NotifyRetrieveIn) == 80);

struct FallocateIn {
    InHeader hdr;
    uint64_t Fh;
    uint64_t Offset;
    uint64_t Length;
    uint32_t Mode;
    uint32_t Padding;
};
static_assert(sizeof(FallocateIn) == 72);

struct LseekIn {
    InHeader hdr;
    uint64_t Fh;
    uint64_t Offset;
    uint32_t Whence;
    uint32_t Padding;
};
static_assert(sizeof(LseekIn) == 64);

// The source is hdr.NodeId with FhIn; NodeIdOut and FhOut are the destination.
struct CopyFileRangeIn {
    InHeader hdr;
    uint64_t FhIn;
    uint64_t OffIn;
    uint64_t NodeIdOut;
    uint64_t FhOut;
    uint64_t OffOut;
    uint64_t Len;
    uint64_t Flags;
};
static_assert(sizeof(CopyFileRangeIn) == 96);

struct WriteOut {
    uint32_t Size;
    uint32_t Padding;
};
static_assert(sizeof(WriteOut) == 8);

struct GetXAttrOut {
    uint32_t Size;
    uint32_t Padding;
};
static_assert(sizeof(GetXAttrOut) == 8);

struct InitOut {
    uint32_t Major;
    uint32_t Minor;
    uint32_t MaxReadAhead;
    uint32_t Flags;
    uint16_t MaxBackground;
    uint16_t CongestionThreshold;
    uint32_t MaxWrite;
    uint32_t TimeGran;
    uint16_t MaxPages;
    uint16_t Padding;
    uint32_t Flags2;  // read by the kernel only with CAP_INIT_EXT in Flags
    uint32_t Unused[7];
};
static_assert(sizeof(InitOut) == 64);
// Ends right after MaxWrite: 4 * 4 + 2 * 2 + 4 = 24, so TimeGran, MaxPages and Flags2 lie beyond
// it.
inline constexpr uint32_t kInitOutSentSize = 24;

struct LkOut {
    FileLock Lk;
};
static_assert(sizeof(LkOut) == 24);

struct LseekOut {
    uint64_t Offset;
};

struct NotifyInvalEntryOut {
    uint64_t Parent;
    // Does not count the zero byte that ends the name sent after the record: for abc it is 3 and 4
    // bytes follow.
    uint32_t NameLen;
    uint32_t Padding;
};
struct NotifyInvalInodeOut {
    uint64_t Ino;
    // A negative value drops only the cached attributes and leaves the cached data alone.
    int64_t Off;
    int64_t Length;
};
struct NotifyStoreOut {
    uint64_t Nodeid;
    uint64_t Offset;
    uint32_t Size;
    uint32_t Padding;
};
struct NotifyRetrieveOut {
    // Comes back as hdr.Unique of the NOTIFY_REPLY, which ties the data to this request.
    uint64_t NotifyUnique;
    uint64_t Nodeid;
    uint64_t Offset;
    uint32_t Size;
    uint32_t Padding;
};
struct NotifyInvalDeleteOut {
    uint64_t Parent;
    uint64_t Child;
    uint32_t NameLen;
    uint32_t Padding;
};

}  // namespace fuse
