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

// Where a device keeps its locker: the cipher folder and the mount point, both on the root disk.
struct LockerPlace {
    std::filesystem::path cipher;
    std::filesystem::path mountPoint;
    std::vector<std::uint8_t> key;
};

// The plain view of a locker mounted through libcryptfs and served by this process; the sync
// keeps its journals and icon cache in ".cxsync" on it, as it does for users. Unmounted on
// destruction, also after a failed test.
class MountedLocker {
public:
    explicit MountedLocker(const LockerPlace& place);
    ~MountedLocker();
    MountedLocker(const MountedLocker&) = delete;
    MountedLocker& operator=(const MountedLocker&) = delete;

private:
    std::unique_ptr<lockerfs_test::ScopedMount> m_mount;
};

// Frees a mount point whose serving process died: aborts its FUSE connection when one is still
// listed (so nothing waits on it), then detaches it with everything mounted below it.
void releaseAbandonedMount(const std::filesystem::path& mountPoint);

}  // namespace e2e
