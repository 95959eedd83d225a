#include "support/MountedLocker.h"

#include <sys/mount.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cxfs/Path.h"
#include "sync/common/HiddenDirectories.h"
#include "tests/mount/ScopedMount.h"

namespace e2e {

MountedLocker::MountedLocker(const LockerPlace& place)
    : m_mount(std::make_unique<lockerfs_test::ScopedMount>(place.cipher.string(),
                                                           place.mountPoint.string(), place.key)) {
    const cxfs::AbsolutePath root(place.mountPoint.string());
    const std::pair<std::string, cxfs::AbsolutePath> folders[] = {
        {"journals", cxsync::common::createJournalsDirectory(root)},
        {"icons", cxsync::common::createIconsDirectory(root)}};
    for (const auto& [name, target] : folders) {
        const auto source = place.databases / name;
        std::filesystem::create_directories(source);
        if (::mount(source.c_str(), target.native().c_str(), nullptr, MS_BIND, nullptr) != 0) {
            throw std::runtime_error("cannot bind " + source.string() + " over " + target.utf8());
        }
        m_binds.push_back(target.utf8());
    }
}

MountedLocker::~MountedLocker() {
    for (auto it = m_binds.rbegin(); it != m_binds.rend(); ++it) {
        (void)::umount2(it->c_str(), MNT_DETACH);
    }
}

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
