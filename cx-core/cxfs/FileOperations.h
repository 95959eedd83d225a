#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "cxcrypto/Hash.h"
#include "cxfs/FileHandle.h"
#include "cxfs/Path.h"

// Plain file operations of the core. Every failure raises FilesystemException; no shared state,
// any thread may call them.
namespace cxfs {

// Reads up to buffer.size() bytes at the handle's position; 0 at the end. Raises ReadFailed (40).
std::size_t read(const FileHandle& handle, std::span<std::byte> buffer);

// SHA-1 of the content from the handle's position to the end, read in 1 MiB pieces. The path form
// opens the file for reading (its opening failures pass unchanged: 13 missing, 20 a link, ...).
cxcrypto::Sha1Digest calculateSha1(const FileHandle& handle);
cxcrypto::Sha1Digest calculateSha1(const AbsolutePath& path);

// Sets the modification time to whole seconds since 1970 (UTC); the access time stays. The path
// form also works on folders. Raises SetTimeFailed (31).
void setModificationTime(const FileHandle& handle, std::int64_t seconds);
void setModificationTime(const AbsolutePath& path, std::int64_t seconds);

// Truncates the file to length 0. Raises WipeContentFailed (65).
void wipeOutFileContent(const FileHandle& handle);

// Copies a file or folder. Raises CopyFailed (66).
void copy(const AbsolutePath& source, const AbsolutePath& destination,
          std::filesystem::copy_options options = std::filesystem::copy_options::none);

// Renames within a volume; an existing file (or, for a folder, an empty folder) at the destination
// is replaced. Raises RenameFailed (60), also across volumes.
void rename(const AbsolutePath& source, const AbsolutePath& destination);

// Renames unless something (a dangling link included) is at the destination: false then, and
// nothing changes. Raises RenameFailed (60) for every other failure, also on a file system that
// cannot rename without replacing.
[[nodiscard]] bool renameNoReplace(const AbsolutePath& source, const AbsolutePath& destination);

// Removes a file, a symbolic link or an empty folder; false when nothing was there. Raises
// RemoveFailed (61).
bool remove(const AbsolutePath& path);

// Removes an entry and everything below it; the number of entries removed (0 when nothing was
// there). Raises RemoveAllFailed (62).
std::uintmax_t removeAll(const AbsolutePath& path);

}  // namespace cxfs
