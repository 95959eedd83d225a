#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Steps that act on the whole process rather than on one locker.
namespace cryptfs::process {

// Makes sure descriptors 0, 1 and 2 are open (on /dev/null where they were closed), so no file
// opened later lands on them. Ends the process with status 30 when /dev/null is unusable.
// Runs once when the library is loaded.
void ensurefds012();

// Raises the soft limit of open files to at least 4096, keeping the hard limit.
void setOpenFileLimit();

// SIGINT and SIGTERM turn into an unmount of every live mount and an exit with status 15.
// The work runs on one process-wide signal thread; the handler itself only wakes it.
class LiveMounts {
public:
    using Unmount = std::function<void()>;

    // Registers a mount until the returned id is passed to remove(). Installs the signal
    // handling on first use; it stays for the rest of the process.
    static uint64_t add(std::string mountPoint, Unmount unmount);
    static void remove(uint64_t id);
};

// Exit status after a signal.
inline constexpr int kSignalExitStatus = 15;

}  // namespace cryptfs::process
