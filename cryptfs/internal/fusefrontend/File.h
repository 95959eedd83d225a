#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>

#include "fuse/Status.h"
#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"
#include "internal/openfiletable/OpenFileTable.h"
#include "internal/syscallcompat/UniqueFd.h"
#include "nodefs/File.h"

namespace cryptfs::contentenc {
class ContentEnc;
struct FileHeader;
}

namespace cryptfs::fusefrontend {

class FS;

// The open handle of one regular file of a mounted locker. Maps plain offsets onto the
// 4096-byte blocks of the cipher file: reads and decrypts whole blocks, merges partial writes
// into existing blocks, encrypts and writes whole blocks, keeps the 18-byte header. Handles of
// one backing inode share its open-file table entry (content lock and cached file ID).
//
// Lock order: the handle's descriptor lock, then the entry's content lock, then its ID lock.
class File : public nodefs::DefaultFile {
public:
    // Wraps an opened cipher file of status `st` (the front end's file factory). Takes the
    // descriptor.
    static fuse::Status NewFile(syscallcompat::UniqueFd fd, const struct stat& st, FS& fs,
                                std::shared_ptr<nodefs::File>& out);

    File(syscallcompat::UniqueFd fd, FS& fs, openfiletable::QIno qIno,
         std::shared_ptr<openfiletable::Entry> entry);
    // A handle that was never released (a mount torn down with files open) gives back its
    // descriptor and table entry here.
    ~File() override;

    fuse::Status Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) override;
    fuse::Status Write(std::span<const std::byte> data, int64_t off, uint32_t& written) override;
    void Release() override;

    // Size and attributes.
    fuse::Status Truncate(uint64_t newSize) override;
    fuse::Status Allocate(uint64_t off, uint64_t size, uint32_t mode) override;
    fuse::Status GetAttr(fuse::Attr& out) override;
    fuse::Status Chmod(uint32_t mode) override;
    fuse::Status Chown(uint32_t uid, uint32_t gid) override;
    fuse::Status Utimens(const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime) override;
    fuse::Status Flush() override;
    fuse::Status Fsync(int flags) override;

    // The descriptor number, or -1 when the handle has no file.
    [[nodiscard]] int intFd() const { return m_fd.get(); }

private:
    // The file ID from the header; `eof` when the file holds no block (0 to 18 bytes).
    struct FileID {
        Bytes id;
        bool eof = false;
        cryptfs::Error err;
    };
    FileID readFileID();
    static contentenc::FileHeader newHeader();
    Result<Bytes> createHeader();

    // Plain bytes of [off, off + dst.size()) into dst; returns how many there were.
    fuse::Status doRead(std::span<uint8_t> dst, uint64_t off, size_t& got);
    // fileEmpty: the cipher file was seen empty under the content lock held now.
    fuse::Status doWrite(ByteView data, uint64_t off, bool fileEmpty = false);
    // Encrypts consecutive plain blocks and writes them with one positioned write; a header
    // given is written too (with the blocks when they start at block 0).
    fuse::Status writeBlocks(const std::vector<ByteView>& blocks, uint64_t firstBlockNo,
                             ByteView id, ByteView header = {});
    fuse::Status writePadHole(uint64_t targetOff, bool& fileEmpty);
    fuse::Status zeroPad(uint64_t plainSize);
    fuse::Status statPlainSize(uint64_t& size);
    fuse::Status truncateGrowFile(uint64_t oldSize, uint64_t newSize);
    fuse::Status truncateShrinkFile(uint64_t newSize);
    // The entry's cached ID, read from the header or made with a new header when the file is
    // empty. Caller holds the content lock exclusively.
    fuse::Status ensureFileID(Bytes& id);

    mutable std::shared_mutex m_fdLock;
    syscallcompat::UniqueFd m_fd;
    bool m_released = false;
    const contentenc::ContentEnc& m_contentEnc;
    openfiletable::QIno m_qIno;
    std::shared_ptr<openfiletable::Entry> m_entry;
    // Only under the content lock held exclusively.
    int64_t m_lastWrittenOffset = 0;
    uint64_t m_lastOpCount = 0;
    FS& m_fs;
};

}  // namespace cryptfs::fusefrontend
