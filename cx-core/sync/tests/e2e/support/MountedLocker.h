#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lockerfs_test {
class ScopedMount;
}

namespace e2e {

// Where a device keeps its locker: the cipher folder, the mount point and a root-disk folder for
// the SQLite files of ".cxsync", all on the root disk.
struct LockerPlace {
    std::filesystem::path cipher;
    std::filesystem::path mountPoint;
    std::filesystem::path databases;
    std::vector<std::uint8_t> key;
};

// The plain view of a locker mounted through libcryptfs and served by this process, with
// root-disk folders bound over ".cxsync/journals" and ".cxsync/icons": SQLite maps its
// shared-memory file, and unmapping a file of its own mount can deadlock the serving process.
// Unmounted (binds first) on destruction, also after a failed test.
class MountedLocker {
public:
    explicit MountedLocker(const LockerPlace& place);
    ~MountedLocker();
    MountedLocker(const MountedLocker&) = delete;
    MountedLocker& operator=(const MountedLocker&) = delete;

private:
    std::unique_ptr<lockerfs_test::ScopedMount> m_mount;
    std::vector<std::string> m_binds;
};

// Frees a mount point whose serving process died: aborts its FUSE connection when one is still
// listed (so nothing waits on it), then detaches it with everything mounted below it.
void releaseAbandonedMount(const std::filesystem::path& mountPoint);

}  // namespace e2e
