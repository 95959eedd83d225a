#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuse/Types.h"

// The mount sequence of one locker, behind the exported functions.
namespace cryptfs {

// Result codes of mountLockerfs.
enum MountResult : int32_t {
    kMountOk = 0,
    kErrCipherDir = 6,
    kErrConfigVersion = 8,
    kErrMountPoint = 10,
    kErrKey = 12,
    kErrFuseNewServer = 19,
    kErrCtlSock = 20,
};

// A list of texts; String renders them blank-separated inside square brackets.
struct multipleStrings {
    std::vector<std::string> values;
    void Set(std::string v) { values.push_back(std::move(v)); }
    [[nodiscard]] std::string String() const;
};

// The options of one mount. Everything starts zero, false or empty; the entry fills in what
// the caller gives.
struct argContainer {
    bool fusedebug = false;
    bool openssl = false;
    bool plaintextnames = false;
    bool nosyslog = false;
    bool longnames = false;
    bool allow_other = false;
    bool reverse = false;
    bool aessiv = false;
    bool nonempty = false;
    bool raw64 = false;
    bool noprealloc = false;
    bool hkdf = false;
    bool serialize_reads = false;
    bool forcedecode = false;
    bool sharedstorage = false;
    bool cloudLocker = false;
    bool dev = false, nodev = false, suid = false, nosuid = false;
    bool exec = false, noexec = false, rw = false, ro = false;
    // Requests over the kernel's per-CPU io_uring queues where it offers them.
    bool uring = false;
    // The kernel's writeback cache: small writes gathered in its page cache.
    bool writeback = false;
    std::string mountpoint;
    std::string volIconLocation;
    std::string volumeName;
    std::string cipherdir;
    std::string ko;
    std::string ctlsock;
    std::string fsname;
    multipleStrings exclude, excludeWildcard, excludeFrom;
    std::string config;
    int64_t notifypid = 0;
    int64_t idle = 0;  // nanoseconds
    bool _configCustom = false;
    int _ctlsockFd = -1;
    std::optional<fuse::Owner> _forceOwner;

    // Debug rendering with the field names; holds no secret.
    [[nodiscard]] std::string String() const;
};

// Text of a failed directory check, or none when the path is a directory.
std::optional<std::string> isDir(const std::string& path);
// As isDir, and the directory must have no entries.
std::optional<std::string> isDirEmpty(const std::string& path);

// Creates the root directory IV of a new locker; an existing one is kept.
void initDir(const std::string& cipherdir);

// Checks of the mount point against the cipher directory and its own state (steps before
// anything is built). Returns kMountOk or kErrMountPoint, having logged the reason.
int32_t checkMountPoint(const argContainer& args);

// The mount options handed to the server for these arguments.
fuse::MountOptions mountOptions(const argContainer& args);
// Name of the environment variable whose comma-separated words ("uring", "nouring",
// "writeback", "nowriteback") override how a mount talks to the kernel.
inline constexpr const char* kVolumeOptionsVariable = "COFFERIX_VOLUME_OPTIONS";
// Applies such a list to `args`; an unknown word is logged and ignored.
void applyVolumeOptions(argContainer& args, const std::string& list);
// The mount's name: its file-system type is "fuse." followed by it.
std::string mountName(const argContainer& args);

// The whole mount: checks, front end, server, serving, clean-up. `key` is zeroed once the keys
// are derived.
int32_t doMount(argContainer& args, std::span<uint8_t> key, const std::string& fsBundlePath);

// Entry of mountLockerfs after the arguments have been turned into texts.
int32_t mountEntry(const std::string& cipherdir, const std::string& mountpoint,
                   const std::string& volIconLocation, const std::string& volumeName,
                   bool readOnly, std::span<uint8_t> key, int32_t configVersion,
                   const std::string& fsBundlePath, bool cloudLocker);

}  // namespace cryptfs
