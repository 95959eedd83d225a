#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cxfs/Path.h"

namespace cxcore {

// The file systems a locker may sync on, by their names in this list.
inline constexpr std::array<std::string_view, 5> kSupportedFilesystems = {"ext4", "ntfs", "apfs",
                                                                          "overlayfs", "vexofs"};

// The file-system name under which the list above knows a Linux mount type: a mounted locker
// ("fuse.lockerfs") is "vexofs" and overlay is "overlayfs"; every other type keeps its name.
std::string fileSystemName(std::string_view linuxType);

// Whether the file system that holds `path` is one of `supported` (byte-wise, case-sensitive;
// an empty list matches nothing), with its name. Empty when the file system cannot be asked
// (logged at error level in "utils"). Never throws.
std::optional<std::pair<bool, std::string>> isSupportedFileSystem(
    const cxfs::AbsolutePath& path, std::span<const std::string_view> supported);

// The check before every locker sync. Throws CxCoreException CannotDetectFilesystem (6001) or
// UnsupportedFilesystem (6000); logs the file system at info level in "utils" when it passes.
void checkFileSystem(const cxfs::AbsolutePath& lockerLocalPath);

}  // namespace cxcore
