#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "cxfs/Path.h"

namespace cxfs {

// The volume that holds a path: its file-system type as the mount table names it, in lower case
// ("ext4", "tmpfs", "fuse.lockerfs" for a mounted locker), its capacities and whether it is
// mounted read-only. Filled on construction and on refresh(); not shared while refreshing.
class StorageInfo {
public:
    static constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

    // Raises VolumeInfoFailed (91) when the volume cannot be asked (a missing path, ...).
    explicit StorageInfo(AbsolutePath path);

    void refresh();

    const AbsolutePath& path() const noexcept { return m_path; }
    std::string fileSystemType() const { return m_fileSystemType; }
    std::uint64_t bytesTotal() const noexcept { return m_bytesTotal; }
    // The bytes an unprivileged writer may still use; equal to bytesAvailable().
    std::uint64_t bytesFree() const noexcept { return m_bytesFree; }
    std::uint64_t bytesAvailable() const noexcept { return m_bytesAvailable; }
    std::uint64_t blockSize() const noexcept { return m_blockSize; }
    bool isReadOnly() const noexcept { return m_readOnly; }

private:
    void doStat();

    AbsolutePath m_path;
    std::string m_fileSystemType;
    std::uint64_t m_bytesTotal = kUnknown;
    std::uint64_t m_bytesFree = kUnknown;
    std::uint64_t m_bytesAvailable = kUnknown;
    std::uint64_t m_blockSize = kUnknown;
    bool m_readOnly = false;
};

// Hidden from the file manager: on Linux a name with a leading dot is hidden and there is no
// hidden flag. hideFile succeeds (true) exactly when the name already has its dot; unhideFile
// succeeds exactly when the last element is not empty and has none. Neither raises nor renames.
bool hideFile(const AbsolutePath& path);
bool unhideFile(const AbsolutePath& path);
bool isHidden(const AbsolutePath& path);

}  // namespace cxfs
