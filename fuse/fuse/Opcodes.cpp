/*
 * Holds the per-opcode table and the steps that turn a raw request buffer into its parts and a
 * finished request into a reply header. The table is built once, on first use, and supplies the
 * sizes, name counts, functions and decoders that the other steps look up. parse reads the opcode
 * without a size test of its own, so parseHeader has to accept the buffer first; serializeHeader
 * comes after the handler has filled the reply, and clear readies the object for another request.
 * Errors found while parsing are left in the status field.
 */
#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "fuse/Flags.h"
#include "fuse/Handlers.h"
#include "fuse/Log.h"
#include "fuse/Request.h"
#include "fuse/Trace.h"

namespace fuse {
namespace {

template <typename T>
std::string decode(const std::byte* p) {
    return Print(*reinterpret_cast<const T*>(p));
}

std::array<OpHandler, OP_COUNT> buildTable() {
    std::array<OpHandler, OP_COUNT> t;
    for (uint32_t i = 0; i < OP_COUNT; ++i) {
        t[i].Name = fmt::format("OPCODE-{}", i);
    }
    // Input sizes include the 40-byte InHeader, so MKDIR's 48 leaves 8 bytes of its own; output
    // sizes leave out the OutHeader. names counts the file names that follow the input record.
    struct Row {
        uint32_t op;
        const char* name;
        HandlerFunc func;
        uint32_t in;
        uint32_t out;
        int names;
        DecodeFunc decIn;
        DecodeFunc decOut;
        bool nameOut;
    };
    // For the three requests with input size 0, parse hands everything after the header to arg.
    // The rows from NOTIFY_INVAL_ENTRY on are messages the server sends, so they have only an
    // output side and no function.
    const Row rows[] = {
        {OP_LOOKUP, "LOOKUP", doLookup, 40, 128, 1, nullptr, decode<EntryOut>, false},
        {OP_FORGET, "FORGET", doForget, 48, 0, 0, decode<ForgetIn>, nullptr, false},
        {OP_GETATTR, "GETATTR", doGetAttr, 56, 104, 0, decode<GetAttrIn>, decode<AttrOut>, false},
        {OP_SETATTR, "SETATTR", doSetattr, 128, 104, 0, decode<SetAttrIn>, decode<AttrOut>, false},
        {OP_READLINK, "READLINK", doReadlink, 40, 0, 0, nullptr, nullptr, true},
        {OP_SYMLINK, "SYMLINK", doSymlink, 40, 128, 2, nullptr, decode<EntryOut>, false},
        {OP_MKNOD, "MKNOD", doMknod, 56, 128, 1, decode<MknodIn>, nullptr, false},
        {OP_MKDIR, "MKDIR", doMkdir, 48, 128, 1, decode<MkdirIn>, decode<EntryOut>, false},
        {OP_UNLINK, "UNLINK", doUnlink, 40, 0, 1, nullptr, nullptr, false},
        {OP_RMDIR, "RMDIR", doRmdir, 40, 0, 1, nullptr, nullptr, false},
        {OP_RENAME, "RENAME", doRename, 48, 0, 2, decode<Rename1In>, nullptr, false},
        {OP_LINK, "LINK", doLink, 48, 128, 1, decode<LinkIn>, decode<EntryOut>, false},
        {OP_OPEN, "OPEN", doOpen, 48, 16, 0, decode<OpenIn>, decode<OpenOut>, false},
        {OP_READ, "READ", doRead, 80, 0, 0, decode<ReadIn>, nullptr, false},
        {OP_WRITE, "WRITE", doWrite, 80, 8, 0, decode<WriteIn>, nullptr, false},
        {OP_STATFS, "STATFS", doStatFs, 40, 80, 0, nullptr, decode<StatfsOut>, false},
        {OP_RELEASE, "RELEASE", doRelease, 64, 0, 0, decode<ReleaseIn>, nullptr, false},
        {OP_FSYNC, "FSYNC", doFsync, 56, 0, 0, nullptr, nullptr, false},
        {OP_SETXATTR, "SETXATTR", doSetXAttr, 48, 0, 1, decode<SetXAttrIn>, nullptr, false},
        {OP_GETXATTR, "GETXATTR", doGetXAttr, 48, 8, 1, decode<GetXAttrIn>, nullptr, false},
        {OP_LISTXATTR, "LISTXATTR", doGetXAttr, 48, 8, 0, decode<GetXAttrIn>, nullptr, false},
        {OP_REMOVEXATTR, "REMOVEXATTR", doRemoveXAttr, 40, 0, 1, nullptr, nullptr, false},
        {OP_FLUSH, "FLUSH", doFlush, 64, 0, 0, decode<FlushIn>, nullptr, false},
        {OP_INIT, "INIT", doInit, 56, 64, 0, decode<InitIn>, decode<InitOut>, false},
        {OP_OPENDIR, "OPENDIR", doOpenDir, 48, 16, 0, nullptr, decode<OpenOut>, false},
        {OP_READDIR, "READDIR", doReadDir, 80, 0, 0, decode<ReadIn>, nullptr, false},
        {OP_RELEASEDIR, "RELEASEDIR", doReleaseDir, 64, 0, 0, decode<ReleaseIn>, nullptr, false},
        {OP_FSYNCDIR, "FSYNCDIR", doFsyncDir, 56, 0, 0, nullptr, nullptr, false},
        {OP_GETLK, "GETLK", doGetLk, 88, 24, 0, decode<LkIn>, decode<LkOut>, false},
        {OP_SETLK, "SETLK", doSetLk, 88, 0, 0, decode<LkIn>, nullptr, false},
        {OP_SETLKW, "SETLKW", doSetLkw, 88, 0, 0, decode<LkIn>, nullptr, false},
        {OP_ACCESS, "ACCESS", doAccess, 48, 0, 0, decode<AccessIn>, nullptr, false},
        {OP_CREATE, "CREATE", doCreate, 56, 144, 1, decode<CreateIn>, decode<CreateOut>, false},
        {OP_INTERRUPT, "INTERRUPT", doInterrupt, 48, 0, 0, decode<InterruptIn>, nullptr, false},
        {OP_BMAP, "BMAP", nullptr, 56, 8, 0, nullptr, nullptr, false},
        {OP_DESTROY, "DESTROY", doDestroy, 40, 0, 0, nullptr, nullptr, false},
        {OP_IOCTL, "IOCTL", doIoctl, 72, 16, 0, decode<IoctlIn>, nullptr, false},
        {OP_POLL, "POLL", nullptr, 64, 8, 0, nullptr, nullptr, false},
        {OP_NOTIFY_REPLY, "NOTIFY_REPLY", doNotifyReply, 80, 0, 0, decode<NotifyRetrieveIn>,
         nullptr, false},
        {OP_BATCH_FORGET, "BATCH_FORGET", doBatchForget, 48, 0, 0, decode<BatchForgetIn>, nullptr,
         false},
        {OP_FALLOCATE, "FALLOCATE", doFallocate, 72, 0, 0, decode<FallocateIn>, nullptr, false},
        {OP_READDIRPLUS, "READDIRPLUS", doReadDirPlus, 80, 0, 0, decode<ReadIn>, nullptr, false},
        {OP_RENAME2, "RENAME2", doRename2, 56, 0, 2, decode<RenameIn>, nullptr, false},
        {OP_LSEEK, "LSEEK", doLseek, 64, 8, 0, decode<LseekIn>, decode<LseekOut>, false},
        {OP_COPY_FILE_RANGE, "COPY_FILE_RANGE", doCopyFileRange, 96, 8, 0, decode<CopyFileRangeIn>,
         decode<WriteOut>, false},
        {OP_SYNCFS, "SYNCFS", doNotImplemented, 0, 0, 0, nullptr, nullptr, false},
        {OP_TMPFILE, "TMPFILE", doNotImplemented, 0, 0, 0, nullptr, nullptr, false},
        {OP_STATX, "STATX", doNotImplemented, 0, 0, 0, nullptr, nullptr, false},
        {OP_NOTIFY_INVAL_ENTRY, "NOTIFY_INVAL_ENTRY", nullptr, 0, 16, 0, nullptr,
         decode<NotifyInvalEntryOut>, true},
        {OP_NOTIFY_INVAL_INODE, "NOTIFY_INVAL_INODE", nullptr, 0, 24, 0, nullptr,
         decode<NotifyInvalInodeOut>, false},
        {OP_NOTIFY_STORE, "NOTIFY_STORE", nullptr, 0, 24, 0, nullptr, decode<NotifyStoreOut>,
         false},
        {OP_NOTIFY_RETRIEVE, "NOTIFY_RETRIEVE", nullptr, 0, 32, 0, nullptr,
         decode<NotifyRetrieveOut>, false},
        {OP_NOTIFY_DELETE, "NOTIFY_DELETE", nullptr, 0, 24, 0, nullptr,
         decode<NotifyInvalDeleteOut>, true},
    };
    // Records that grew after minor 8: attributes gained blksize at 9, GETATTR its record and
    // READ/WRITE their lock owner at 9, MKNOD and CREATE the umask at 12.
    struct Older {
        uint32_t op;
        uint32_t inSince;
        uint32_t oldIn;
        uint32_t outSince;
        uint32_t oldOut;
    };
    // A pair of zeros marks a side that did not change. The old sizes lack the later fields:
    // READ's 64 is 80 less LockOwner, Flags and Padding (8 + 4 + 4), and GETATTR's 40 is the bare
    // header.
    const Older older[] = {
        {OP_LOOKUP, 0, 0, 9, 120},   {OP_GETATTR, 9, 40, 9, 96}, {OP_SETATTR, 0, 0, 9, 96},
        {OP_SYMLINK, 0, 0, 9, 120},  {OP_MKNOD, 12, 48, 9, 120}, {OP_MKDIR, 0, 0, 9, 120},
        {OP_LINK, 0, 0, 9, 120},     {OP_READ, 9, 64, 0, 0},     {OP_WRITE, 9, 64, 0, 0},
        {OP_CREATE, 12, 48, 9, 136}, {OP_READDIR, 9, 64, 0, 0},  {OP_READDIRPLUS, 9, 64, 0, 0},
    };
    for (const Row& r : rows) {
        OpHandler& h = t[r.op];
        h.Name = r.name;
        h.Func = r.func;
        h.InputSize = r.in;
        h.OutputSize = r.out;
        h.FileNames = r.names;
        h.DecodeIn = r.decIn;
        h.DecodeOut = r.decOut;
        h.FileNameOut = r.nameOut;
    }
    for (const Older& o : older) {
        OpHandler& h = t[o.op];
        h.InputSinceMinor = o.inSince;
        h.OldInputSize = o.oldIn;
        h.OutputSinceMinor = o.outSince;
        h.OldOutputSize = o.oldOut;
    }
    // parse clears the header and the full record in outBuf, so each record has to fit. The
    // largest here is CREATE with 16 + 144 = 160 bytes. A table that breaks the rule stops the
    // process on first use.
    for (uint32_t i = 0; i < OP_COUNT; ++i) {
        if (t[i].OutputSize + sizeof(OutHeader) > kOutBufSize) {
            LogLine(fmt::format("request output buffer too small: code {}, sz {} + {} {}", i,
                                t[i].OutputSize, sizeof(OutHeader), t[i].Name));
            std::abort();
        }
    }
    return t;
}

const std::array<OpHandler, OP_COUNT>& table() {
    // Initialisation of a local static is thread-safe, so concurrent first requests build the
    // table once.
    static const std::array<OpHandler, OP_COUNT> t = buildTable();
    return t;
}

// Values are printed in decimal: the bytes 0x01 0xff give [1 255].
std::string hexBytes(std::span<const std::byte> b) {
    std::string s = "[";
    for (size_t i = 0; i < b.size(); ++i) {
        s += fmt::format("{}{}", i ? " " : "", static_cast<unsigned>(b[i]));
    }
    return s + "]";
}

}  // namespace

// Null is returned only for numbers from OP_COUNT up. Inside the range an entry may still lack a
// function, as BMAP does, so Func needs its own test.
const OpHandler* GetHandler(uint32_t opcode) {
    return opcode < OP_COUNT ? &table()[opcode] : nullptr;
}

std::string OperationName(uint32_t opcode) {
    const OpHandler* h = GetHandler(opcode);
    return h ? h->Name : "unknown";
}

Request::Request() : cancel(std::make_unique<CancelSignal>()) {}

Status parseHeader(std::span<const std::byte> buf) {
    if (buf.size() < sizeof(InHeader)) {
        Log("Short read for input header: {}", hexBytes(buf));
        return EINVAL;
    }
    return OK;
}

// Splits inputBuf into the fixed record, the file names and the remainder in arg. The names are
// views, not copies, and last only as long as the buffer. On bad input it sets status and returns
// early, with outBuf not cleared.
void Request::parse(uint32_t protocolMinor) {
    arg = inputBuf;
    minor = protocolMinor;
    handler = GetHandler(inHeader().Opcode);
    if (handler == nullptr) {
        Log("Unknown opcode {}", inHeader().Opcode);
        status = ENOSYS;
        return;
    }
    const uint32_t inputSize = handler->InputSizeFor(minor);
    if (inputBuf.size() < inputSize) {
        Log("Short read for {}: {}", handler->Name, hexBytes(arg));
        status = EIO;
        return;
    }
    if (inputSize > 0) {
        inData = inputBuf.data();
        // GETATTR at minor 8 brings 40 bytes: the 56-byte record is zeroed and 40 bytes are copied
        // in, so code reading inData can use the current layout for every kernel.
        if (inputSize < handler->InputSize) {
            // An older kernel's shorter record: the fields it lacks read as zero.
            std::memset(paddedInput, 0, handler->InputSize);
            std::memcpy(paddedInput, inputBuf.data(), inputSize);
            inData = paddedInput;
        }
        // Cut at the size the kernel sent, not the padded one, or the first bytes of what follows
        // would be lost.
        arg = std::span<const std::byte>(inputBuf).subspan(inputSize);
    } else {
        arg = std::span<const std::byte>(inputBuf).subspan(sizeof(InHeader));
    }
    auto text = [](std::span<const std::byte> b) {
        return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
    };
    if (handler->FileNames == 1) {
        const std::string_view a = text(arg);
        if (a.empty()) {
            Log("filename argument mismatch [] 1");
            status = EIO;
            return;
        }
        // The attribute value follows the name and may itself hold zero bytes, so the first zero
        // ends the name: user.a, zero, xyz gives the name user.a and leaves xyz in arg.
        if (inHeader().Opcode == OP_SETXATTR) {
            const size_t z = a.find('\0');
            if (z == std::string_view::npos) {
                Log("filename argument mismatch [{}] 1", Quote(a));
                status = EIO;
                return;
            }
            filenames[0] = a.substr(0, z);
            arg = arg.subspan(z + 1);
        } else {
            filenames[0] = a.substr(0, a.size() - 1);
        }
        fileNameCount = 1;
    } else if (handler->FileNames == 2) {
        std::string_view a = text(arg);
        // With the last terminator gone, the remaining zero separates the names: a, zero, b, zero
        // becomes a and b, while a single name has no zero left and is refused.
        if (!a.empty()) {
            a.remove_suffix(1);
        }
        const size_t z = a.find('\0');
        if (a.empty() || z == std::string_view::npos) {
            Log("filename argument mismatch [{}] 2", Quote(a));
            status = EIO;
            return;
        }
        filenames[0] = a.substr(0, z);
        filenames[1] = a.substr(z + 1);
        fileNameCount = 2;
    }
    // Clears the full current record even for older kernels, so bytes of an earlier reply do not
    // show in fields a handler leaves unset.
    std::memset(outBuf, 0, sizeof(OutHeader) + handler->OutputSize);
}

// Fills in the header and returns it with the fixed record. dataSize counts payload outside the
// returned span: a READ of 4096 bytes has Length 16 + 0 + 4096 = 4112 while the span is 16 bytes
// long.
std::span<const std::byte> Request::serializeHeader(size_t dataSize) {
    size_t dataLength = handler ? handler->OutputSizeFor(minor) : 0;
    // dataLength is 136 here, so the 16-byte open reply moves from byte 128 to byte 120 of the
    // record. The ranges overlap, hence memmove, and a second call would move it again and spoil
    // it.
    if (handler != nullptr && inHeader().Opcode == OP_CREATE && dataLength < handler->OutputSize) {
        // Below minor 9 the open reply follows the shorter entry reply directly.
        std::memmove(outBuf + sizeof(OutHeader) + (dataLength - sizeof(OpenOut)),
                     outBuf + sizeof(OutHeader) + offsetof(CreateOut, OpenOut), sizeof(OpenOut));
    }
    if (status.code() > 0) {
        dataLength = 0;
    }
    const uint32_t op = inHeader().Opcode;
    // A caller that gave a buffer size gets the attribute bytes as payload; only a query with size
    // 0 is answered with the length record. inData is null when parse stopped early.
    if ((op == OP_GETXATTR || op == OP_LISTXATTR) && inData != nullptr &&
        in<GetXAttrIn>().Size != 0) {
        dataLength = 0;
    }
    OutHeader& o = outHeader();
    o.Unique = inHeader().Unique;
    // The kernel takes errors as negative errno values: ENOENT (2) goes out as -2.
    o.Status = -status.code();
    o.Length = static_cast<uint32_t>(sizeof(OutHeader) + dataLength + dataSize);
    return {outBuf, sizeof(OutHeader) + dataLength};
}

// Drops what is tied to the finished request, so that no view into its buffer remains. outBuf is
// left as it is, since parse clears the part it needs, and the cancel signal is kept.
void Request::clear() {
    inputBuf = {};
    inData = nullptr;
    arg = {};
    filenames[0] = filenames[1] = {};
    fileNameCount = 0;
    status = OK;
    flatData = {};
    flatStorage.clear();
    fdData.reset();
    readResult = ReadResult();
    startTime = {};
    handler = nullptr;
    minor = kOurMinorVersion;
    replyArea = {};
}

}  // namespace fuse
