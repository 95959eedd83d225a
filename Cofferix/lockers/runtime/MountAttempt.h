#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "cxinterface/CXSecretBytes.h"
#include "lockers/runtime/Locker.h"
#include "lockers/runtime/LockerFsCalls.h"

namespace cofferix {

// A mount point folder of this run: made (0700) below the root just before its mount starts,
// held by a descriptor that never follows a link, so the covered folder can be closed to writes
// (0500) once the volume lies over it, and removed when the mount call has returned.
class MountPointFolder {
public:
    MountPointFolder() = default;
    ~MountPointFolder();
    MountPointFolder(const MountPointFolder&) = delete;
    MountPointFolder& operator=(const MountPointFolder&) = delete;

    // errno of the failure, 0 when made. EEXIST: something is at that name already.
    int make(const std::string& root, const std::string& name);
    // The covered folder refuses writes from now on.
    void seal() const;
    // Removes the folder when it is empty; otherwise it stays, 0500, and `why` says why. A
    // forced unmount can end the file system's server before its volume is detached: while the
    // folder is still a mount point, this waits for it (up to `busyWait`). Worker threads only.
    bool remove(std::string& why, std::chrono::milliseconds busyWait = std::chrono::seconds(5));
    const std::string& path() const { return m_path; }

private:
    void close();

    int m_rootFd = -1;
    int m_fd = -1;
    std::string m_name;
    std::string m_path;
};

// One mount attempt: what the mount call needs and what it owns until it returns. Made on the
// main thread; the mount thread holds it for the call, so the volume key and the point outlive
// the locker if need be. It holds no secret key: a retry asks the key gate again. Fields past
// `point` belong to the main thread.
struct MountAttempt {
    std::uint64_t generation = 0;
    LockerMountArguments arguments;
    // Zeroed by the file system in place; released when the call returns.
    CXSecretBytes volumeKey;
    Locker::OnMounted onMounted;
    Locker::Completion completion;
    std::shared_ptr<LockerFsCalls> fs;
    MountPointFolder point;
    // Receives did-mount for the attempt, also once the locker is gone.
    std::unique_ptr<QObject> context;

    bool reportedMounted = false;
    // Exactly one of onMounted and completion has run.
    bool ended = false;
    // A forced unmount waits for the volume to appear.
    bool forcePending = false;
    bool forceRequested = false;

    // Runs the completion with `error` unless the attempt has ended.
    void end(const rx::Error& error);
};

}  // namespace cofferix
