/*
 * Runs the disk calls behind reading, hashing, truncating, copying, renaming and removing, and
 * turns failures the system reports into a FilesystemException that carries the operation's own
 * code and names the path. Where an operation has a handle form and a path form, the path form
 * opens a handle and passes it on, so the work is done in one place. Hashing is built on read
 * through a helper that goes on until its buffer is full or the content ends.
 */
#include "cxfs/FileOperations.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "cxfs/FilesystemException.h"
#include "cxfs/detail/SystemText.h"

namespace cxfs {

namespace {

constexpr std::size_t kSha1ChunkSize = 1024 * 1024;
constexpr std::size_t kSha1FirstRead = 64 * 1024;

// Fills the buffer unless the end comes first: a short read alone does not mean the end.
std::size_t readFully(const FileHandle& handle, std::span<std::byte> buffer) {
    // Also the offset of the next read. A result below the buffer's size means the end was
    // reached, which calculateSha1 relies on to stop.
    std::size_t total = 0;
    while (total < buffer.size()) {
        const auto count = read(handle, buffer.subspan(total));
        if (count == 0) {
            break;
        }
        total += count;
    }
    return total;
}

}  // namespace

std::size_t read(const FileHandle& handle, std::span<std::byte> buffer) {
    const int fd = handle.descriptor();
    ssize_t count;
    // A signal can interrupt the call before any byte is read. The position has not moved then, so
    // the same request is repeated.
    do {
        count = ::read(fd, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        throw FilesystemException(
            FilesystemException::ReadFailed,
            fmt::format("failed to read file content (path: '{}', error: '{}')", handle,
                        detail::errnoText(errno)));
    }
    return static_cast<std::size_t>(count);
}

// Moves the handle's position to the end: a second call on the same handle would hash no bytes.
cxcrypto::Sha1Digest calculateSha1(const FileHandle& handle) {
    cxcrypto::hash::HashCalculator<cxcrypto::Sha1Digest> calculator;
    // A small file ends within the first read, taken on the stack: a chunk of the largest
    // read comes from its own mapping, and mapping and unmapping it cost more than hashing a
    // small file, which the sync does by the ten thousand. Left unfilled, as the chunk is.
    std::array<std::byte, kSha1FirstRead> first;
    const auto head = readFully(handle, first);
    calculator.update(std::span<const std::byte>(first.data(), head));
    // A file of exactly 65536 bytes fills the array and goes on to the loop, whose first pass
    // reads 0 bytes and ends it.
    if (head < first.size()) {
        return calculator.finalize();
    }
    const auto chunk = std::make_unique_for_overwrite<std::byte[]>(kSha1ChunkSize);
    const std::span<std::byte> buffer(chunk.get(), kSha1ChunkSize);
    for (;;) {
        const auto count = readFully(handle, buffer);
        // Just the count bytes read are hashed; the rest of the buffer is uninitialised or left
        // from the previous pass.
        calculator.update(std::span<const std::byte>(buffer.data(), count));
        if (count < buffer.size()) {
            break;
        }
    }
    return calculator.finalize();
}

cxcrypto::Sha1Digest calculateSha1(const AbsolutePath& path) {
    const FileHandle handle(path, AccessFlag::Read, CreationFlag::OpenExisting, ExtraFlag::None);
    return calculateSha1(handle);
}

void setModificationTime(const FileHandle& handle, std::int64_t seconds) {
    // The first element is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time, its fraction of a second set to 0.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    if (::futimens(handle.descriptor(), times) != 0) {
        throw FilesystemException(
            FilesystemException::SetTimeFailed,
            fmt::format("failed to set file time (path: '{}', error: '{}')", handle,
                        detail::errnoText(errno)));
    }
}

void setModificationTime(const AbsolutePath& path, std::int64_t seconds) {
    const FileHandle handle(path, AccessFlag::ReadAttributes, CreationFlag::OpenExisting,
                            ExtraFlag::AllowDirectory);
    setModificationTime(handle, seconds);
}

void wipeOutFileContent(const FileHandle& handle) {
    int result;
    do {
        // Truncating does not move the handle's position: a later write through it starts at the
        // old offset and leaves a gap of zeros before it.
        result = ::ftruncate(handle.descriptor(), 0);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        throw FilesystemException(
            FilesystemException::WipeContentFailed,
            fmt::format("Could not remove file content of '{}'. Error: '{}'", handle,
                        detail::errnoText(errno)));
    }
}

void copy(const AbsolutePath& source, const AbsolutePath& destination,
          std::filesystem::copy_options options) {
    std::error_code ec;
    // With the default options an existing destination file is an error, and a folder is copied
    // with its direct files but without its subfolders.
    std::filesystem::copy(source.native(), destination.native(), options, ec);
    if (ec) {
        throw FilesystemException(
            FilesystemException::CopyFailed,
            fmt::format("Failed to copy file or directory from '{}' to '{}'. Error: '{}'", source,
                        destination, ec.message()));
    }
}

void rename(const AbsolutePath& source, const AbsolutePath& destination) {
    std::error_code ec;
    std::filesystem::rename(source.native(), destination.native(), ec);
    if (ec) {
        throw FilesystemException(
            FilesystemException::RenameFailed,
            fmt::format("Failed to rename file or directory from '{}' to '{}'. Reason: '{}.",
                        source, destination, ec.message()));
    }
}

bool renameNoReplace(const AbsolutePath& source, const AbsolutePath& destination) {
    // The kernel checks and renames in one step, so no entry can appear at the destination in
    // between, as it could after a separate look.
    if (::renameat2(AT_FDCWD, source.utf8().c_str(), AT_FDCWD, destination.utf8().c_str(),
                    RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Kept at once, since building the message may change errno.
    const int error = errno;
    if (error == EEXIST) {
        return false;
    }
    throw FilesystemException(
        FilesystemException::RenameFailed,
        fmt::format("Failed to rename file or directory from '{}' to '{}'. Reason: '{}.", source,
                    destination, detail::systemText(error)));
}

bool remove(const AbsolutePath& path) {
    std::error_code ec;
    // A missing entry gives false with ec clear, so it does not raise; a folder that still has
    // entries sets ec.
    const bool removed = std::filesystem::remove(path.native(), ec);
    if (ec) {
        throw FilesystemException(
            FilesystemException::RemoveFailed,
            fmt::format("Failed to remove file or directory: '{}'. Reason: '{}'", path,
                        ec.message()));
    }
    return removed;
}

std::uintmax_t removeAll(const AbsolutePath& path) {
    std::error_code ec;
    // Symbolic links are removed themselves, not followed. After a failure, entries already
    // removed stay removed.
    const auto count = std::filesystem::remove_all(path.native(), ec);
    if (ec) {
        throw FilesystemException(
            FilesystemException::RemoveAllFailed,
            fmt::format("Failed to remove all file or directory: '{}'. Reason: '{}'", path,
                        ec.message()));
    }
    return count;
}

}  // namespace cxfs
