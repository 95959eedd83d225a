/*
 * Changes the size, attributes and sync state of an open file through its cipher descriptor.
 * Truncate takes m_fdLock shared and then ContentLock exclusively, and hands over to the shrink or
 * grow helper, which rely on both locks being held already. Sizes arrive in plaintext bytes and
 * are converted into header, whole cipher blocks and per-block overhead before the cipher file is
 * cut or extended. The file ID in m_entry must match the header on disk, so it changes only
 * together with it. The attribute and sync calls need no content lock and pass straight to the
 * descriptor.
 */
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "internal/contentenc/ContentEnc.h"
#include "internal/contentenc/FileHeader.h"
#include "internal/fusefrontend/FS.h"
#include "internal/fusefrontend/File.h"
#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

namespace {

// For calls that return 0 or set errno. Pass the call itself as the argument, so that nothing runs
// between its failure and the read of errno.
fuse::Status errnoStatus(int rc)
{
    return rc == 0 ? fuse::OK : fuse::Status(errno);
}

}  // namespace

// Derives the plaintext size from the cipher file's length; on failure `size` is left untouched.
// errno is copied first because logging may change it.
fuse::Status File::statPlainSize(uint64_t& size)
{
    struct stat st{};
    if (::fstat(m_fd.get(), &st) != 0) {
        const int err = errno;
        tlog::warnLog.Printf("ino{} fh{}: statPlainSize: {}", m_qIno.Ino, intFd(), std::strerror(err));
        return err;
    }
    size = m_contentEnc.CipherSizeToPlainSize(static_cast<uint64_t>(st.st_size));
    return fuse::OK;
}

fuse::Status File::Truncate(uint64_t newSize)
{
    std::shared_lock fdLock(m_fdLock);
    if (m_released) {
        tlog::warnLog.Printf("ino{} fh{}: Truncate on released file", m_qIno.Ino, intFd());
        return EBADF;
    }
    // Shrinking and growing read, rewrite and resize in separate steps, so no other holder of the
    // content lock may come between them.
    std::unique_lock contentLock(m_entry->ContentLock);

    if (newSize == 0) {
        // Size 0 drops the header as well. The ID is cleared only after the cut succeeded: until
        // then the old blocks still belong to it.
        if (::ftruncate(m_fd.get(), 0) != 0) {
            const int err = errno;
            tlog::warnLog.Printf("ino{} fh{}: Ftruncate(fd, 0) returned error: {}", m_qIno.Ino,
                                 intFd(), std::strerror(err));
            return err;
        }
        // The next write makes a new header with a new ID.
        m_entry->ID.clear();
        return fuse::OK;
    }
    uint64_t oldSize = 0;
    if (fuse::Status st = statPlainSize(oldSize); !st.Ok())
        return st;
    const double bs = static_cast<double>(m_contentEnc.PlainBS());
    tlog::debugLog.Printf("ino{}: FUSE Truncate from {:.2f} to {:.2f} blocks ({} to {} bytes)",
                          m_qIno.Ino, static_cast<float>(oldSize / bs),
                          static_cast<float>(newSize / bs), oldSize, newSize);
    if (newSize == oldSize)
        return fuse::OK;
    if (newSize > oldSize)
        return truncateGrowFile(oldSize, newSize);
    return truncateShrinkFile(newSize);
}

// The kept head of the new last block is re-encrypted and written over the old block before
// the file is cut: cutting first would lose those bytes if the write then failed.
fuse::Status File::truncateShrinkFile(uint64_t newSize)
{
    const uint64_t bs = m_contentEnc.PlainBS();
    // With a PlainBS of 4096, newSize 10000 gives lastBlockNo 2 and lastLen 1808: blocks 0 and 1
    // stay, block 2 is rebuilt from its first 1808 bytes. For 8192 lastLen is 0 and the file is
    // simply cut where block 2 starts.
    const uint64_t lastLen = newSize % bs;
    const uint64_t lastBlockNo = newSize / bs;
    const uint64_t blockCipherOff = contentenc::HeaderLen + lastBlockNo * m_contentEnc.CipherBS();
    uint64_t cutAt = blockCipherOff;
    if (lastLen > 0) {
        // Goes back to the pool on each path below, but only after writeBlocks, whose view points
        // into it.
        Bytes saved = m_contentEnc.pBlockPool.Get();
        size_t got = 0;
        fuse::Status st = doRead(std::span(saved.data(), lastLen), lastBlockNo * bs, got);
        if (!st.Ok() || got != lastLen) {
            if (st.Ok())
                st = EIO;  // the file shrank under us: never write a block of the wrong length
            tlog::warnLog.Printf("Truncate: shrink doRead returned error: {}", st.String());
            m_contentEnc.pBlockPool.Put(std::move(saved));
            return st;
        }
        Bytes id;
        st = ensureFileID(id);
        if (st.Ok())
            st = writeBlocks({ByteView(saved.data(), lastLen)}, lastBlockNo, id);
        m_contentEnc.pBlockPool.Put(std::move(saved));
        if (!st.Ok())
            return st;
        // A short last block still carries the full overhead, so the cut falls behind lastLen plus
        // BlockOverhead.
        cutAt += lastLen + m_contentEnc.BlockOverhead();
    }
    if (::ftruncate(m_fd.get(), static_cast<off_t>(cutAt)) != 0) {
        const int err = errno;
        tlog::warnLog.Printf("Truncate: shrink Ftruncate returned error: {}", std::strerror(err));
        return err;
    }
    return fuse::OK;
}

fuse::Status File::truncateGrowFile(uint64_t oldSize, uint64_t newSize)
{
    if (newSize <= oldSize)
        tlog::Fatal("BUG: newSize={} <= oldSize={}", newSize, oldSize);
    const uint64_t bs = m_contentEnc.PlainBS();
    // Cannot wrap, as newSize is above oldSize. With a PlainBS of 4096, growing 5000 to 8000 stays
    // in block 1 (4999 / 4096 and 7999 / 4096), while 4096 to 5000 goes from block 0 to block 1.
    // An oldSize of 0 is tested first because oldSize - 1 would wrap.
    const uint64_t newEnd = newSize - 1;
    const uint8_t zero[1] = {0};
    // Growing inside the last block: the read-modify-write fills the gap with zeros.
    if (oldSize > 0 && (oldSize - 1) / bs == newEnd / bs)
        return doWrite(zero, newEnd);
    // Blocks sit at fixed cipher offsets and only the last may be short, so the old last block is
    // dealt with before anything is put behind it.
    if (fuse::Status st = zeroPad(oldSize); !st.Ok())
        return st;
    if (newSize % bs != 0)
        return doWrite(zero, newEnd);
    // Block-aligned: the new full blocks stay holes, which read back as zeros.
    if (oldSize == 0) {
        // An empty file has no header yet; extending it without one would leave a hole where the
        // header belongs.
        auto [id, err] = createHeader();
        if (err.failed())
            return ErrorStatus(err);
        m_entry->ID = std::move(id);
    }
    // One overhead per block: newSize 12288 with a PlainBS of 4096 gives 12287 / 4096 + 1 = 3.
    const uint64_t cipherSize =
        newSize + contentenc::HeaderLen + m_contentEnc.BlockOverhead() * (newEnd / bs + 1);
    if (::ftruncate(m_fd.get(), static_cast<off_t>(cipherSize)) != 0) {
        const int err = errno;
        tlog::warnLog.Printf("Truncate: grow Ftruncate returned error: {}", std::strerror(err));
        return err;
    }
    return fuse::OK;
}

fuse::Status File::Allocate(uint64_t off, uint64_t size, uint32_t mode)
{
    if (mode != 0 && mode != 1) {
        static std::once_flag once;
        std::call_once(once, [] {
            tlog::infoLog.Printf("fallocate: only mode 0 (default) and 1 (keep size) are supported");
        });
        return EOPNOTSUPP;
    }
    std::shared_lock fdLock(m_fdLock);
    if (m_released)
        return EBADF;
    std::unique_lock contentLock(m_entry->ContentLock);
    if (size == 0)
        return EOPNOTSUPP;
    // Needs the size check above: an empty range has no front or back block.
    const auto blocks = m_contentEnc.ExplodePlainRange(off, size);
    const uint64_t cipherOff = blocks.front().BlockCipherOff();
    const uint64_t cipherSize = (blocks.back().BlockNo - blocks.front().BlockNo + 1) * m_contentEnc.CipherBS();
    tlog::debugLog.Printf("Allocate off={} sz={} mode={:x} cipherOff={} cipherSz={}", off, size, mode,
                          cipherOff, cipherSize);
    // Space reservation of the cipher range is not offered: callers fall back to writing.
    int err = syscallcompat::Fallocate(m_fd.get(), 1, static_cast<off_t>(cipherOff),
                                       static_cast<off_t>(cipherSize));
    return err == 0 ? fuse::Status(EOPNOTSUPP) : fuse::Status(err);
}

fuse::Status File::GetAttr(fuse::Attr& out)
{
    std::shared_lock fdLock(m_fdLock);
    tlog::debugLog.Printf("file.GetAttr()");
    struct stat st{};
    if (::fstat(m_fd.get(), &st) != 0)
        return errno;
    out = m_fs.regularFileAttr(st);
    return fuse::OK;
}

fuse::Status File::Chmod(uint32_t mode)
{
    std::shared_lock fdLock(m_fdLock);
    return errnoStatus(::fchmod(m_fd.get(), static_cast<mode_t>(mode)));
}

fuse::Status File::Chown(uint32_t uid, uint32_t gid)
{
    std::shared_lock fdLock(m_fdLock);
    return errnoStatus(::fchown(m_fd.get(), uid, gid));
}

fuse::Status File::Utimens(const std::optional<fuse::Time>& atime, const std::optional<fuse::Time>& mtime)
{
    std::shared_lock fdLock(m_fdLock);
    // Returns the error number itself instead of setting errno, so errnoStatus does not fit here.
    int err = syscallcompat::FutimesNano(m_fd.get(), atime, mtime);
    return err == 0 ? fuse::OK : fuse::Status(err);
}

fuse::Status File::Flush()
{
    std::shared_lock fdLock(m_fdLock);
    // A close of a duplicate: the cipher file system sees the close while the handle stays open.
    int dup = ::dup(m_fd.get());
    if (dup < 0)
        return errno;
    // The result matters: a file system may report a delayed write error only at close.
    return errnoStatus(::close(dup));
}

fuse::Status File::Fsync(int)
{
    std::shared_lock fdLock(m_fdLock);
    return errnoStatus(::fsync(m_fd.get()));
}

}  // namespace cryptfs::fusefrontend
