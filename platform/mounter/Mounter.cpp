/*
 * Mounts a FUSE file system for a caller that waits on the socket named in _FUSE_COMMFD. Run
 * checks the arguments, turns the options into a MountRequest and makes the mount point if needed,
 * then chooses a route by effective user id. As root it opens /dev/fuse, calls mount(2) and passes
 * the open descriptor over the socket; otherwise it replaces itself with fusermount3, which does
 * both. Helpers return error texts, which are printed with fail and end as exit status 1.
 */
#include "mounter/Mounter.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace mounter {
namespace {

// Empty parts are dropped: "ro,,nosuid," gives "ro" and "nosuid", and an empty string gives
// nothing. There is no escape for the separator, so a value cannot contain it.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) {
        if (!cur.empty()) {
            parts.push_back(cur);
        }
    }
    return parts;
}

// Returns the exit status, so callers can write "return fail(...)".
int fail(const std::string& msg) {
    std::fprintf(stderr, "Mounter: %s\n", msg.c_str());
    return 1;
}

// With position 0, rfind tries only the start of the string instead of searching all of it.
bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Creates a missing mount point (0700); an existing non-directory is an error.
bool ensureMountPoint(const std::string& path, std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            error = path + " is not a directory";
            return false;
        }
        return true;
    }
    // Other errors are reported instead of trying mkdir, for example ENOTCONN from a FUSE mount
    // whose server has died.
    if (errno != ENOENT) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Makes one level only; a missing parent is an error. EEXIST means that someone else made the
    // entry after the stat above.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create mount point " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Tries fixed places in order and never PATH. The result points to a string literal, so nobody
// frees it.
const char* findFusermount() {
    for (const char* p : {"/usr/bin/fusermount3", "/bin/fusermount3", "/usr/local/bin/fusermount3"}) {
        if (access(p, X_OK) == 0) {
            return p;
        }
    }
    return nullptr;
}

int mountAsRoot(const std::string& mountPoint, const MountRequest& req, int sock) {
    const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return fail(std::string("cannot open /dev/fuse: ") + std::strerror(errno));
    }
    struct stat st {};
    if (stat(mountPoint.c_str(), &st) != 0) {
        close(fd);
        return fail(mountPoint + ": " + std::strerror(errno));
    }
    // Ties the mount to this open device: the kernel looks the number up in the calling process,
    // so fd must stay open until mount returns.
    std::string data = "fd=" + std::to_string(fd);
    char rootmode[32];
    // Only the file-type bits are passed, in octal: a directory with mode 040755 gives
    // "rootmode=40000".
    std::snprintf(rootmode, sizeof rootmode, ",rootmode=%o", st.st_mode & S_IFMT);
    data += rootmode;
    data += ",user_id=" + std::to_string(getuid()) + ",group_id=" + std::to_string(getgid());
    for (const auto& d : req.data) {
        data += "," + d;
    }
    // The subtype "lockerfs" gives the type "fuse.lockerfs". The source falls back from fsName to
    // the subtype and then to "fuse".
    const std::string type = req.subtype.empty() ? "fuse" : "fuse." + req.subtype;
    const std::string source = req.fsName.empty() ? (req.subtype.empty() ? "fuse" : req.subtype)
                                                  : req.fsName;
    if (mount(source.c_str(), mountPoint.c_str(), type.c_str(), req.flags, data.c_str()) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        close(fd);
        return fail("mount " + mountPoint + ": " + std::strerror(err));
    }
    std::string error;
    if (!SendFd(sock, fd, error)) {
        // Nobody will serve the mount: take it away again.
        umount2(mountPoint.c_str(), MNT_DETACH);
        close(fd);
        return fail(error);
    }
    // The message holds its own reference to the open device, so closing ours does not end the
    // mount.
    close(fd);
    return 0;
}

// Returns only on failure: after a successful execv the exit status is that of fusermount3.
int mountWithFusermount(const std::string& mountPoint, const MountRequest& req) {
    const char* fm = findFusermount();
    if (fm == nullptr) {
        return fail("fusermount3 not found; mounting without root needs it");
    }
    std::string opts;
    for (const auto& o : req.fusermountOptions) {
        opts += (opts.empty() ? "" : ",") + o;
    }
    // fusermount3 speaks the same hand-over on _FUSE_COMMFD, which stays in our environment.
    std::vector<const char*> argv{fm};
    if (!opts.empty()) {
        argv.push_back("-o");
        argv.push_back(opts.c_str());
    }
    // Ends the options, so the mount point is never read as one. The null pointer pushed last is
    // how execv finds the end of the list.
    argv.push_back("--");
    argv.push_back(mountPoint.c_str());
    argv.push_back(nullptr);
    execv(fm, const_cast<char* const*>(argv.data()));
    return fail(std::string("cannot start fusermount3: ") + std::strerror(errno));
}

}  // namespace

std::string CheckFuseAvailable(const std::string& filesystemsPath, const std::string& devicePath) {
    std::ifstream in(filesystemsPath);
    if (!in) {
        return "cannot read " + filesystemsPath;
    }
    bool listed = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word, last;
        while (fields >> word) {
            last = word;
        }
        // The name is the last word of a line: "nodev fuse" matches, while a line with only
        // "fuseblk" does not.
        if (last == "fuse") {
            listed = true;
            break;
        }
    }
    if (!listed) {
        return "the kernel has no fuse file system (not in " + filesystemsPath + ")";
    }
    struct stat st {};
    if (stat(devicePath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return devicePath + " is missing";
    }
    return {};
}

// Leaves `error` untouched on success, so pass it in empty. When it is set, the returned request
// is only partly filled and must not be used.
MountRequest ParseOptions(const std::string& options, std::string& error) {
    struct Flag {
        const char* name;
        unsigned long set;
        unsigned long clear;
    };
    static constexpr Flag kFlags[] = {
        {"ro", MS_RDONLY, 0},         {"rw", 0, MS_RDONLY},
        {"nosuid", MS_NOSUID, 0},     {"suid", 0, MS_NOSUID},
        {"nodev", MS_NODEV, 0},       {"dev", 0, MS_NODEV},
        {"noexec", MS_NOEXEC, 0},     {"exec", 0, MS_NOEXEC},
        {"sync", MS_SYNCHRONOUS, 0},  {"async", 0, MS_SYNCHRONOUS},
        {"noatime", MS_NOATIME, 0},   {"nodiratime", MS_NODIRATIME, 0},
        {"dirsync", MS_DIRSYNC, 0},   {"relatime", MS_RELATIME, 0},
    };
    MountRequest req;
    // A FUSE volume never honours set-user-id bits or device files unless asked to.
    req.flags = MS_NOSUID | MS_NODEV;
    for (const std::string& opt : split(options, ',')) {
        bool known = false;
        for (const Flag& f : kFlags) {
            if (opt == f.name) {
                // Options apply from left to right and the last one wins: "ro,rw" sets MS_RDONLY
                // and then clears it, and "suid" removes the default MS_NOSUID.
                req.flags = (req.flags | f.set) & ~f.clear;
                known = true;
            }
        }
        if (known) {
            req.fusermountOptions.push_back(opt);
            continue;
        }
        if (startsWith(opt, "fsname=")) {
            req.fsName = opt.substr(7);
            req.fusermountOptions.push_back(opt);
        } else if (startsWith(opt, "subtype=")) {
            req.subtype = opt.substr(8);
            req.fusermountOptions.push_back(opt);
        } else if (opt == "allow_other" || opt == "default_permissions" ||
                   startsWith(opt, "max_read=") || startsWith(opt, "blksize=")) {
            // These are understood by the kernel's fuse code and not by mount flags, so they go
            // into both lists.
            req.data.push_back(opt);
            req.fusermountOptions.push_back(opt);
        } else if (opt == "nonempty" || startsWith(opt, "volname=") ||
                   startsWith(opt, "volicon=")) {
            // Linux mounts over non-empty folders and has no volume name or icon.
        } else {
            error = "unknown mount option \"" + opt + "\"";
            return req;
        }
    }
    return req;
}

bool SendFd(int sock, int fd, std::string& error) {
    // A stream socket needs at least one byte of real data to carry a descriptor.
    char byte = 0;
    iovec iov{&byte, 1};
    // A plain char array need not be aligned for the header that is written into it, hence
    // alignas.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN leaves out the trailing padding that CMSG_SPACE counts: on 64-bit Linux 20 against
    // 24 bytes.
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    ssize_t n;
    // A signal can interrupt the call before anything is sent, so EINTR just tries again.
    do {
        n = sendmsg(sock, &msg, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = std::string("sending the device descriptor: ") + std::strerror(errno);
        return false;
    }
    return true;
}

int Run(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--load") == 0) {
        const std::string why = CheckFuseAvailable();
        return why.empty() ? 0 : fail(why);
    }
    if (argc != 4 || std::strcmp(argv[2], "-o") != 0) {
        return fail("usage: Mounter --load | Mounter <mount point> -o <options>");
    }
    const std::string mountPoint = argv[1];
    if (mountPoint.empty() || mountPoint[0] != '/') {
        return fail("the mount point must be an absolute path");
    }
    const char* commFd = std::getenv("_FUSE_COMMFD");
    char* end = nullptr;
    const long sock = commFd != nullptr ? std::strtol(commFd, &end, 10) : -1;
    // The null test must come first, since `end` is set only when strtol ran. "7" passes, while
    // "", "7x" and "-1" are refused.
    if (commFd == nullptr || *commFd == '\0' || *end != '\0' || sock < 0) {
        return fail("_FUSE_COMMFD is not set to a descriptor");
    }
    std::string error;
    const MountRequest req = ParseOptions(argv[3], error);
    if (!error.empty()) {
        return fail(error);
    }
    // Comes after the option check, so a refused option leaves no new folder behind.
    if (!ensureMountPoint(mountPoint, error)) {
        return fail(error);
    }
    if (geteuid() == 0) {
        return mountAsRoot(mountPoint, req, static_cast<int>(sock));
    }
    return mountWithFusermount(mountPoint, req);
}

}  // namespace mounter
