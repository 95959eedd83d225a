#include "support/MountedLocker.h"

#include <sys/mount.h>

#include <fstream>
#include <sstream>

#include "tests/mount/ScopedMount.h"

namespace e2e {

MountedLocker::MountedLocker(const LockerPlace& place)
    : m_mount(std::make_unique<lockerfs_test::ScopedMount>(place.cipher.string(),
                                                           place.mountPoint.string(), place.key)) {}

MountedLocker::~MountedLocker() = default;

void releaseAbandonedMount(const std::filesystem::path& mountPoint) {
    // mountinfo: id, parent id, major:minor, root, mount point, ...; a FUSE connection is named
    // by the minor number of its device.
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point != mountPoint.string() || line.find(" - fuse") == std::string::npos) {
            continue;
        }
        std::ofstream abort("/sys/fs/fuse/connections/" + device.substr(device.find(':') + 1) +
                            "/abort");
        abort << "1";
    }
    (void)::umount2(mountPoint.c_str(), MNT_DETACH);
}

}  // namespace e2e
