/*
 * Ties a locker's mount to the lifetime of an object by owning a ScopedMount, and releases a mount
 * point left behind, ignoring the outcome.
 */
#include "support/MountedLocker.h"

#include "fuse/StaleMounts.h"
#include "tests/mount/ScopedMount.h"

namespace e2e {

MountedLocker::MountedLocker(const LockerPlace& place)
    : m_mount(std::make_unique<lockerfs_test::ScopedMount>(place.cipher.string(),
                                                           place.mountPoint.string(), place.key)) {}

MountedLocker::~MountedLocker() = default;

void releaseAbandonedMount(const std::filesystem::path& mountPoint) {
    (void)fuse::HealStaleMount(mountPoint.string(), "lockerfs");
}

}  // namespace e2e
