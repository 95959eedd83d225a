#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mountwatch/MountInfo.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class KeychainStringStore;
class LockerMountRoots;
class PersistentStorage;

// The two clean-ups of every launch: locker volumes an earlier run left mounted, and sign-in
// tokens that no stored user owns. Both run on the main thread during the launch, before this
// run mounts anything, and never fail to their caller.
class LaunchHousekeeping {
public:
    struct Collaborators {
        std::shared_ptr<const LockerMountRoots> mountRoots;
        std::shared_ptr<PersistentStorage> settings;
        KeychainStringStore& keychain;
        vexo::Logger& logger;
        // The mount table; by default this process's own.
        std::function<std::vector<mountwatch::MountEntry>()> mountTable =
            &mountwatch::MountInfo::readOwn;
        // The forced unmount of one mount point; by default the file system's.
        std::function<void(const std::string&)> forceUnmount = &unmountThroughFileSystem;
        uid_t uid = ::getuid();
        // How long the launch waits for each volume's unmount.
        std::chrono::milliseconds unmountBound = std::chrono::seconds(5);
    };

    explicit LaunchHousekeeping(Collaborators collaborators);

    // Logs "Unmounting stuck locker: <path>" and force-unmounts each of this user's locker
    // volumes below the mount roots. The unmounts run on a worker thread (without root each one
    // spawns fusermount3); this waits at most unmountBound per volume and then goes on.
    void unmountStuckLockers();
    // With a token or renew token stored and no current user: logs the removal and removes
    // both, each whatever the other's outcome. No token value reaches the log.
    void removeTokensOfUnknownUser();

    static void unmountThroughFileSystem(const std::string& mountPoint);

private:
    Collaborators m_collaborators;
};

}  // namespace cofferix
