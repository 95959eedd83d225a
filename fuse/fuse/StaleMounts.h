#pragma once

#include <string>
#include <vector>

namespace fuse {

// One line of /proc/self/mountinfo, the fields the server needs.
struct MountInfoEntry {
    std::string mountPoint;   // unescaped
    std::string fsType;       // e.g. "fuse.lockerfs"
    unsigned connection = 0;  // the device minor number: the FUSE connection's number
};

// The mounts of this process's namespace; read from the table, never by touching a mount point
// (a stat of a mount whose server hangs would hang too).
std::vector<MountInfoEntry> ReadMountInfo(const std::string& path = "/proc/self/mountinfo");

// Aborts a FUSE connection through the control file system (mounted first when missing and we
// are root): every request waiting on it fails at once. False when there is no such connection.
bool AbortConnection(unsigned connection);
// Async-signal-safe: writes the connection's abort file (open and write only), nothing more.
bool WriteAbortFile(unsigned connection);
// The connection's abort file opened for writing, or -1. The descriptor stays with that very
// connection: once its mount has gone, writing to it aborts nothing, even when a new mount has
// taken the same connection number.
int OpenAbortFile(unsigned connection);

// A mount of file-system type "fuse.<name>" left at `mountPoint` by a process that was killed
// or crashed is aborted and lazily detached, so that a new mount can take its place.
// A mount that a server of this process serves is left alone. Returns how many were cleared.
int HealStaleMount(const std::string& mountPoint, const std::string& name);

// Connections of this process's live mounts, kept so that a crash can abort them: a process
// that dies while one of its own threads waits on its own mount would otherwise never end.
// The first registration installs the fatal-signal handler (it then calls the handler it
// replaced) and starts this process's connection guardian, which covers SIGKILL too.
// Both calls are thread-safe.
void RememberOwnConnection(unsigned connection);
void ForgetOwnConnection(unsigned connection);
// Async-signal-safe: aborts every remembered connection (open and write only).
void AbortOwnConnections();

}  // namespace fuse
