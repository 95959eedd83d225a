#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace e2e {

class Device;

// The argument that makes the test program a sync child instead of running tests.
inline constexpr std::string_view kSyncChildFlag = "--sync-child";

// Another process that serves a device's locker and syncs it `syncs` times, as the application
// does (the process that mounts is the process that syncs), so that a test can kill it anywhere.
// The device must be unmounted in this process while the child lives. The destructor kills a
// child still running and releases its mount point.
class SyncChild {
public:
    // Starts the child and waits until it has mounted the locker. Throws std::runtime_error when
    // it cannot start or ends before mounting.
    SyncChild(const Device& device, int syncs);
    ~SyncChild();
    SyncChild(const SyncChild&) = delete;
    SyncChild& operator=(const SyncChild&) = delete;

    // The child's next report ("syncing", "synced", "failed: ..."); none once it has ended.
    std::optional<std::string> nextLine();
    // SIGKILL, then waits for it and frees its mount point.
    void kill();
    // Waits until it ends by itself; true when it exited with status 0. Frees the mount point.
    bool wait();
    // True when the killed child did not end until its FUSE connection was aborted.
    bool neededAbort() const { return m_neededAbort; }

private:
    void reap(bool killFirst);

    std::string m_mountPoint;
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    int m_status = 0;
    bool m_neededAbort = false;
};

// The child's side: reads the description of its device from standard input, mounts, syncs,
// reports on standard output. Returns the exit status.
int runSyncChild();

}  // namespace e2e
