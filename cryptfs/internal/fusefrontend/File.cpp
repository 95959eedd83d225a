#include "internal/fusefrontend/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include "internal/contentenc/ContentEnc.h"
#include "internal/contentenc/FileHeader.h"
#include "internal/cryptocore/Random.h"
#include "internal/fusefrontend/FS.h"
#include "internal/fusefrontend/ReadHook.h"
#include "internal/openfiletable/SerializeReads.h"
#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

namespace {

constexpr size_t kMaxKernelWrite = contentenc::MAX_KERNEL_WRITE;
// Writes of at least this many cipher bytes start their writeback at once.
constexpr size_t kWriteBehindMin = 512 * 1024;

// A small read that must wait for the disk polls for it up to this long before it sleeps.
constexpr auto kDiskPollLimit = std::chrono::microseconds(500);
// Larger reads sleep at once: their wake-up is a small part of their time.
constexpr size_t kDiskPollMaxBytes = 32 * 1024;

// About a microsecond between two looks at the page cache. Yielding instead would hand the
// CPU to whatever else runs there for a whole time slice, far longer than the disk takes.
void pauseBriefly() {
    for (int i = 0; i < 64; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// Reads what the page cache holds without sleeping, and for a small range it lacks starts
// the disk read and polls for it: sleeping on it leaves this CPU idle, and waking a thread on
// an idle CPU from the disk's interrupt on another one costs a virtual machine about half as
// much as the read itself. Returns the bytes read; `atEnd` tells a short count at end of
// file from one the caller is to complete with a read that may sleep.
size_t preadPolling(int fd, std::span<uint8_t> buf, uint64_t off, bool& atEnd) {
    size_t done = 0;
    atEnd = false;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (done < buf.size()) {
        iovec iov{buf.data() + done, buf.size() - done};
        const ssize_t n = ::preadv2(fd, &iov, 1, static_cast<off_t>(off + done), RWF_NOWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            atEnd = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || buf.size() - done > kDiskPollMaxBytes)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (!deadline) {
            if (::readahead(fd, static_cast<off64_t>(off + done), buf.size() - done) != 0)
                break;
            deadline = now + kDiskPollLimit;
        } else if (now > *deadline) {
            break;
        }
        pauseBriefly();
    }
    return done;
}

// Positioned read of up to buf.size() bytes, short only at end of file.
ssize_t preadFull(int fd, std::span<uint8_t> buf, uint64_t off) {
    bool atEnd = false;
    size_t done = preadPolling(fd, buf, off, atEnd);
    while (done < buf.size() && !atEnd) {
        ssize_t n = ::pread(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(off + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Positioned write of all of buf; -1 with errno on failure.
int pwriteFull(int fd, ByteView buf, uint64_t off)
{
    size_t done = 0;
    while (done < buf.size()) {
        ssize_t n = ::pwrite(fd, buf.data() + done, buf.size() - done, static_cast<off_t>(off + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Positioned write of a then b, back to back; -1 with errno on failure.
int pwriteFull2(int fd, ByteView a, ByteView b, uint64_t off)
{
    iovec iov[2] = {{const_cast<uint8_t*>(a.data()), a.size()},
                    {const_cast<uint8_t*>(b.data()), b.size()}};
    ssize_t n;
    do {
        n = ::pwritev(fd, iov, 2, static_cast<off_t>(off));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    const size_t done = static_cast<size_t>(n);
    if (done < a.size())
        return pwriteFull(fd, a.subspan(done), off + done) != 0 ? -1 : pwriteFull(fd, b, off + a.size());
    return pwriteFull(fd, b.subspan(done - a.size()), off + done);
}

}  // namespace

fuse::Status File::NewFile(syscallcompat::UniqueFd fd, const struct stat& st, FS& fs,
                           std::shared_ptr<nodefs::File>& out)
{
    const auto qIno = openfiletable::QIno::FromStat(st);
    out = std::make_shared<File>(std::move(fd), fs, qIno, openfiletable::Register(qIno));
    return fuse::OK;
}

File::File(syscallcompat::UniqueFd fd, FS& fs, openfiletable::QIno qIno,
           std::shared_ptr<openfiletable::Entry> entry)
    : m_fd(std::move(fd)), m_contentEnc(fs.contentEnc()), m_qIno(qIno), m_entry(std::move(entry)), m_fs(fs)
{
}

File::~File()
{
    if (!m_released) {
        m_fd.reset();
        openfiletable::Unregister(m_qIno);
    }
}

File::FileID File::readFileID()
{
    FileID result;
    uint8_t buf[contentenc::HeaderLen + 1];
    ssize_t n = preadFull(m_fd.get(), buf, 0);
    if (n < 0) {
        result.err = cryptfs::Error::Sys(errno);
        return result;
    }
    if (static_cast<size_t>(n) < sizeof(buf)) {
        // A header without a block counts as an empty file: it is never trusted.
        if (n > 0) {
            tlog::warnLog.Printf("readFileID {}: incomplete file, got {} instead of {} bytes",
                                 m_qIno.Ino, n, sizeof(buf));
            m_fs.reportMitigatedCorruption(std::to_string(m_qIno.Ino));
        }
        result.eof = true;
        return result;
    }
    auto [header, err] = contentenc::ParseHeader(ByteView(buf, contentenc::HeaderLen));
    if (err.failed()) {
        result.err = err;
        return result;
    }
    result.id = std::move(header.ID);
    return result;
}

contentenc::FileHeader File::newHeader()
{
    return {contentenc::CurrentVersion, cryptocore::RandBytes(contentenc::HeaderIDLen)};
}

Result<Bytes> File::createHeader()
{
    contentenc::FileHeader header = newHeader();
    Bytes packed = header.Pack();
    if (!m_fs.args().NoPrealloc) {
        if (int err = syscallcompat::EnospcPrealloc(m_fd.get(), 0, static_cast<off_t>(packed.size())))
            return {{}, cryptfs::Error::Sys(err)};
    }
    if (pwriteFull(m_fd.get(), packed, 0) != 0)
        return {{}, cryptfs::Error::Sys(errno)};
    return {std::move(header.ID), {}};
}

fuse::Status File::doRead(std::span<uint8_t> dst, uint64_t off, size_t& got)
{
    got = 0;
    ReadOperationHook();
    if (dst.empty())
        return fuse::OK;

    Bytes id;
    {
        std::lock_guard idLock(m_entry->IDLock);
        if (!m_entry->ID.empty()) {
            id = m_entry->ID;
        } else {
            FileID fid = readFileID();
            if (fid.eof)
                return fuse::OK;
            if (fid.err.failed()) {
                tlog::warnLog.Printf("doRead {}: corrupt header: {}", m_qIno.Ino, fid.err);
                return EIO;
            }
            m_entry->ID = fid.id;
            id = std::move(fid.id);
        }
    }
    if (id.size() != contentenc::HeaderIDLen)
        tlog::Fatal("fileID={}", id.size());

    const auto blocks = m_contentEnc.ExplodePlainRange(off, dst.size());
    const uint64_t firstBlockNo = blocks.front().BlockNo;
    const uint64_t cipherOff = blocks.front().BlockCipherOff();
    const uint64_t cipherLen = (blocks.back().BlockNo - firstBlockNo + 1) * m_contentEnc.CipherBS();
    const uint64_t skip = blocks.front().Skip;
    tlog::debugLog.Printf("doRead: off={} len={} -> off={} len={} skip={}", off, dst.size(),
                          cipherOff, cipherLen, skip);

    Bytes cipher = m_contentEnc.CReqPool.Get(cipherLen);
    ssize_t n = preadFull(m_fd.get(), cipher, cipherOff);
    if (n < 0) {
        const int err = errno;
        m_contentEnc.CReqPool.Put(std::move(cipher));
        tlog::warnLog.Printf("read: ReadAt: {}", std::strerror(err));
        return err;
    }
    if (n == 0) {
        m_contentEnc.CReqPool.Put(std::move(cipher));
        return fuse::OK;
    }
    tlog::debugLog.Printf("ReadAt offset={} bytes ({} blocks), want={}, got={}", cipherOff,
                          firstBlockNo, cipherLen, n);

    auto [plain, err] = m_contentEnc.DecryptBlocks(ByteView(cipher.data(), static_cast<size_t>(n)),
                                                   firstBlockNo, id);
    m_contentEnc.CReqPool.Put(std::move(cipher));
    if (err.failed()) {
        if (m_fs.args().ForceDecode && err.IsAuth()) {
            tlog::warnLog.Printf("doRead {}: off={} len={}: returning corrupt data due to forcedecode",
                                 m_qIno.Ino, off, dst.size());
        } else {
            tlog::warnLog.Printf("doRead {}: corrupt block #{}: {}", m_qIno.Ino,
                                 firstBlockNo + plain.size() / m_contentEnc.PlainBS(), err);
            m_contentEnc.PReqPool.Put(std::move(plain));
            return EIO;
        }
    }
    const uint64_t have = plain.size();
    const uint64_t want = skip + dst.size();
    const uint64_t end = std::min(have, want);
    if (end > skip) {
        std::memcpy(dst.data(), plain.data() + skip, end - skip);
        got = end - skip;
    }
    m_contentEnc.PReqPool.Put(std::move(plain));
    return fuse::OK;
}

fuse::Status File::Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out)
{
    if (dest.size() > kMaxKernelWrite) {
        tlog::warnLog.Printf("Read: rejecting oversized request with EMSGSIZE, len={}", dest.size());
        return EMSGSIZE;
    }
    if (off < 0)
        return EINVAL;
    std::shared_lock fdLock(m_fdLock);
    std::shared_lock contentLock(m_entry->ContentLock);
    tlog::debugLog.Printf("ino{}: FUSE Read: offset={} length={}", m_qIno.Ino, off, dest.size());
    const bool serialize = m_fs.args().SerializeReads;
    if (serialize)
        openfiletable::Wait(off, static_cast<int>(dest.size()));
    size_t got = 0;
    auto dst = std::span(reinterpret_cast<uint8_t*>(dest.data()), dest.size());
    fuse::Status st = doRead(dst, static_cast<uint64_t>(off), got);
    if (serialize)
        openfiletable::Done();
    if (!st.Ok())
        return st;
    tlog::debugLog.Printf("ino{}: Read: status {}, returning {} bytes", m_qIno.Ino, st.String(), got);
    out = fuse::ReadResultData(std::span<const std::byte>(dest.data(), got));
    return fuse::OK;
}

fuse::Status File::ensureFileID(Bytes& id)
{
    if (!m_entry->ID.empty()) {
        id = m_entry->ID;
        return fuse::OK;
    }
    FileID fid = readFileID();
    if (fid.eof) {
        auto [newId, err] = createHeader();
        if (err.failed())
            return ErrorStatus(err);
        fid.id = std::move(newId);
    } else if (fid.err.failed()) {
        return ErrorStatus(fid.err);
    }
    m_entry->ID = fid.id;
    id = std::move(fid.id);
    return fuse::OK;
}

fuse::Status File::writeBlocks(const std::vector<ByteView>& blocks, uint64_t firstBlockNo, ByteView id,
                               ByteView header)
{
    Bytes cipher = m_contentEnc.EncryptBlocks(blocks, firstBlockNo, id);
    const uint64_t cipherOff = contentenc::HeaderLen + firstBlockNo * m_contentEnc.CipherBS();
    // A new header right before the first block goes out with it in one write.
    const bool withHeader = !header.empty() && firstBlockNo == 0;
    const uint64_t writeOff = withHeader ? 0 : cipherOff;
    if (!m_fs.args().NoPrealloc) {
        if (int err = syscallcompat::EnospcPrealloc(
                m_fd.get(), static_cast<off_t>(writeOff),
                static_cast<off_t>(cipherOff - writeOff + cipher.size()))) {
            m_contentEnc.CReqPool.Put(std::move(cipher));
            return err;
        }
    }
    if (!header.empty() && !withHeader && pwriteFull(m_fd.get(), header, 0) != 0) {
        const int err = errno;
        m_contentEnc.CReqPool.Put(std::move(cipher));
        return err;
    }
    const int rc = withHeader ? pwriteFull2(m_fd.get(), header, cipher, 0)
                              : pwriteFull(m_fd.get(), cipher, cipherOff);
    if (rc != 0) {
        const int err = errno;
        tlog::warnLog.Printf("ino{} fh{}: doWrite: WriteAt off={} len={} failed: {}", m_qIno.Ino,
                             intFd(), cipherOff, cipher.size(), std::strerror(err));
        m_contentEnc.CReqPool.Put(std::move(cipher));
        return err;
    }
    // A large write starts its way to the disk now, so that the fsync or sync that follows
    // a stream of them finds most of it written; the kernel only queues the pages.
    if (cipher.size() >= kWriteBehindMin)
        ::sync_file_range(m_fd.get(), static_cast<off_t>(cipherOff),
                          static_cast<off_t>(cipher.size()), SYNC_FILE_RANGE_WRITE);
    m_contentEnc.CReqPool.Put(std::move(cipher));
    return fuse::OK;
}

fuse::Status File::doWrite(ByteView data, uint64_t off, bool fileEmpty)
{
    if (data.empty())
        return fuse::OK;
    Bytes id;
    // An empty file has no header to read and no old block content; its new header is
    // written with the first blocks, and the ID cached only once both are on disk. A cached
    // ID is stale then (the file was cut to nothing outside this process), never reused.
    Bytes header;
    if (fileEmpty) {
        contentenc::FileHeader fresh = newHeader();
        header = fresh.Pack();
        id = std::move(fresh.ID);
    } else if (fuse::Status st = ensureFileID(id); !st.Ok()) {
        return st;
    }

    const uint64_t bs = m_contentEnc.PlainBS();
    const auto blocks = m_contentEnc.ExplodePlainRange(off, data.size());
    std::vector<ByteView> plainBlocks;
    plainBlocks.reserve(blocks.size());
    // Merged partial blocks (at most the first and the last); pool buffers given back below.
    std::vector<Bytes> merged;
    merged.reserve(2);
    auto giveBack = [&] {
        for (auto& b : merged)
            m_contentEnc.pBlockPool.Put(std::move(b));
    };
    size_t pos = 0;
    for (const auto& b : blocks) {
        ByteView piece = data.subspan(pos, b.Length);
        pos += b.Length;
        if (!b.IsPartial()) {
            plainBlocks.push_back(piece);
            continue;
        }
        if (fileEmpty && b.Skip == 0) {
            plainBlocks.push_back(piece);
            continue;
        }
        Bytes block = m_contentEnc.pBlockPool.Get();
        size_t oldLen = 0;
        if (fileEmpty) {
            // Nothing to read back: the gap before the piece is zeros.
        } else if (fuse::Status st = doRead(block, b.BlockPlainOff(), oldLen); !st.Ok()) {
            tlog::warnLog.Printf("ino{} fh{}: RMW read failed: {}", m_qIno.Ino, intFd(), st.String());
            m_contentEnc.pBlockPool.Put(std::move(block));
            giveBack();
            return st;
        }
        if (oldLen == 0 && b.Skip == 0) {
            m_contentEnc.pBlockPool.Put(std::move(block));
            plainBlocks.push_back(piece);
            continue;
        }
        std::memset(block.data() + oldLen, 0, bs - oldLen);
        std::memcpy(block.data() + b.Skip, piece.data(), piece.size());
        const size_t len = std::max<size_t>(oldLen, b.Skip + piece.size());
        tlog::debugLog.Printf("len(oldData)={} len(blockData)={}", oldLen, len);
        merged.push_back(std::move(block));
        plainBlocks.push_back(ByteView(merged.back().data(), len));
    }
    for (const auto& b : blocks)
        tlog::debugLog.Printf("ino{}: Writing {} bytes to block #{}", m_qIno.Ino, b.Length, b.BlockNo);
    fuse::Status st = writeBlocks(plainBlocks, blocks.front().BlockNo, id, header);
    giveBack();
    if (st.Ok() && !header.empty())
        m_entry->ID = std::move(id);
    return st;
}

fuse::Status File::Write(std::span<const std::byte> data, int64_t off, uint32_t& written)
{
    written = 0;
    if (data.size() > kMaxKernelWrite) {
        tlog::warnLog.Printf("Write: rejecting oversized request with EMSGSIZE, len={}", data.size());
        return EMSGSIZE;
    }
    if (off < 0)
        return EINVAL;
    std::shared_lock fdLock(m_fdLock);
    if (m_released) {
        tlog::warnLog.Printf("ino{} fh{}: Write on released file", m_qIno.Ino, intFd());
        return EBADF;
    }
    if (data.empty())
        return fuse::OK;
    std::unique_lock contentLock(m_entry->ContentLock);
    tlog::debugLog.Printf("ino{}: FUSE Write: offset={} length={}", m_qIno.Ino, off, data.size());

    // A write that continues this handle's last one, with no other content change in the
    // process since, cannot start beyond the end of the file: skip the fstat.
    const bool continues = openfiletable::WriteOpCount() == m_lastOpCount + 1 &&
                           off == m_lastWrittenOffset + 1;
    bool fileEmpty = false;
    if (!continues) {
        if (fuse::Status st = writePadHole(static_cast<uint64_t>(off), fileEmpty); !st.Ok())
            return st;
    }
    ByteView bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    fuse::Status st = doWrite(bytes, static_cast<uint64_t>(off), fileEmpty);
    if (st.Ok()) {
        m_lastOpCount = openfiletable::WriteOpCount();
        m_lastWrittenOffset = off + static_cast<int64_t>(data.size()) - 1;
        written = static_cast<uint32_t>(data.size());
    }
    return st;
}

fuse::Status File::writePadHole(uint64_t targetOff, bool& fileEmpty)
{
    struct stat st{};
    if (::fstat(m_fd.get(), &st) != 0) {
        const int err = errno;
        tlog::warnLog.Printf("checkAndPadHole: Fstat failed: {}", std::strerror(err));
        return err;
    }
    fileEmpty = st.st_size == 0;
    const uint64_t plainSize = m_contentEnc.CipherSizeToPlainSize(static_cast<uint64_t>(st.st_size));
    const uint64_t bs = m_contentEnc.PlainBS();
    if (plainSize / bs < targetOff / bs)
        return zeroPad(plainSize);
    return fuse::OK;
}

fuse::Status File::zeroPad(uint64_t plainSize)
{
    const uint64_t bs = m_contentEnc.PlainBS();
    const uint64_t lastBlockLen = plainSize % bs;
    if (lastBlockLen == 0)
        return fuse::OK;
    const uint64_t missing = bs - lastBlockLen;
    tlog::debugLog.Printf("zeroPad: Writing {} bytes", missing);
    Bytes zeros(missing, 0);
    return doWrite(zeros, plainSize);
}

void File::Release()
{
    {
        std::unique_lock fdLock(m_fdLock);
        if (m_released)
            tlog::Fatal("ino{} fh{}: double release", m_qIno.Ino, intFd());
        m_fd.reset();
        m_released = true;
    }
    openfiletable::Unregister(m_qIno);
}

}  // namespace cryptfs::fusefrontend
