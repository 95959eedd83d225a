/*
 * Wraps Linux file calls so that failures come back as values: 0 or a positive errno number, alone
 * or beside a result in SysResult. The wrappers that open, stat, chown, chmod or set times on a
 * name under a directory descriptor do not follow a symlink in its last component. OpenDirNofollow
 * produces such descriptors by walking a path through Openat one component at a time. The variants
 * ending in User run the same wrappers under the identity of a request, which asUser borrows and
 * gives back on the same thread.
 */
#include "internal/syscallcompat/SyscallCompat.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "internal/tlog/Log.h"

namespace cryptfs::syscallcompat {

// Takes over the new descriptor even if closing the old one fails: on Linux the old number is
// released either way, and a second close could hit a descriptor opened since. The close error is
// still returned, as it can report a failed earlier write.
int UniqueFd::reset(int fd) {
    int err = 0;
    if (m_fd >= 0 && ::close(m_fd) != 0) {
        err = errno;
    }
    m_fd = fd;
    return err;
}

namespace {

// Fits only calls that return 0 on success. The call has to be the argument itself, so that
// nothing runs between it and the reading of errno.
int errOf(int rc) { return rc == 0 ? 0 : errno; }

// Retries a call interrupted by a signal; the cipher directory may live on a network disk.
template <class F>
auto noEintr(F&& f) {
    for (;;) {
        auto rc = f();
        if (rc >= 0 || errno != EINTR) {
            return rc;
        }
    }
}

// Borrows the request's file-system identity for the calling thread. setfsuid and setfsgid
// act on the calling thread only, so other requests keep the process identity.
class ScopedFsIdentity {
public:
    explicit ScopedFsIdentity(const fuse::Context& ctx) {
        // setfsgid and setfsuid return the previous ID and report no error. A second call with -1
        // changes nothing and returns the ID now in force, which shows whether the first one took
        // effect.
        m_oldGid = ::setfsgid(ctx.Gid);
        if (static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))) != ctx.Gid) {
            m_err = EPERM;
            restore();
            return;
        }
        m_oldUid = ::setfsuid(ctx.Uid);
        if (static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) != ctx.Uid) {
            m_err = EPERM;
            restore();
        }
    }
    ScopedFsIdentity(const ScopedFsIdentity&) = delete;
    ScopedFsIdentity& operator=(const ScopedFsIdentity&) = delete;
    ~ScopedFsIdentity() { restore(); }
    [[nodiscard]] int err() const { return m_err; }

private:
    void restore() {
        // The value -1 marks an ID that was not changed or is already restored, so the destructor
        // does nothing after a failed constructor has cleaned up.
        if (m_oldUid >= 0) {
            ::setfsuid(static_cast<uid_t>(m_oldUid));
            m_oldUid = -1;
        }
        if (m_oldGid >= 0) {
            ::setfsgid(static_cast<gid_t>(m_oldGid));
            m_oldGid = -1;
        }
    }
    int m_oldUid = -1;
    int m_oldGid = -1;
    int m_err = 0;
};

// Without a context, op runs under the identity the thread already has. If the identity cannot be
// taken on, op is not run at all and EPERM comes back in the return type of op, either a plain int
// or an empty descriptor with the error.
template <class F>
auto asUser(const fuse::Context* ctx, F&& op) -> decltype(op()) {
    if (ctx == nullptr) {
        return op();
    }
    ScopedFsIdentity id(*ctx);
    if (id.err() != 0) {
        if constexpr (std::is_same_v<decltype(op()), int>) {
            return id.err();
        } else {
            return {UniqueFd(), id.err()};
        }
    }
    // The result, with its errno value, is complete before the destructor of id restores the
    // identity, so those further system calls cannot change it.
    return op();
}

}  // namespace

SysResult<UniqueFd> Openat(int dirfd, const std::string& name, int flags, mode_t mode) {
    // With O_CREAT and O_EXCL together an existing name fails with EEXIST, even a symlink, so
    // O_NOFOLLOW is required only when nothing is created. A missing flag is logged and added, and
    // the call goes on.
    if ((flags & O_CREAT) != 0) {
        if ((flags & O_EXCL) == 0) {
            tlog::warnLog.Printf("Openat: O_CREAT without O_EXCL: flags = {:#x}", flags);
            flags |= O_EXCL;
        }
    } else if ((flags & O_NOFOLLOW) == 0) {
        tlog::warnLog.Printf("Openat: O_NOFOLLOW missing: flags = {:#x}", flags);
        flags |= O_NOFOLLOW;
    }
    int fd = noEintr([&] { return ::openat(dirfd, name.c_str(), flags | O_CLOEXEC, mode); });
    if (fd < 0) {
        return {UniqueFd(), errno};
    }
    return {UniqueFd(fd), 0};
}

SysResult<UniqueFd> OpenatRegular(int dirfd, const std::string& name, int flags) {
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO. O_CREAT is masked out,
    // so a missing file stays an error.
    auto r = Openat(dirfd, name, (flags & ~O_CREAT) | O_NONBLOCK | O_NOFOLLOW, 0);
    if (!r.ok()) {
        // ENXIO: a FIFO without a reader opened for writing, or a socket.
        return {UniqueFd(), r.err == ENXIO ? EIO : r.err};
    }
    struct stat st {};
    // The type is read from the open descriptor rather than the name, so it describes the very
    // file that is returned, even if the name is replaced meanwhile.
    if (::fstat(r.value.get(), &st) != 0) {
        return {UniqueFd(), errno};
    }
    if (!S_ISREG(st.st_mode)) {
        tlog::warnLog.Printf("{}: not a regular file (mode {:#o}), refused", tlog::Quote(name),
                             st.st_mode);
        return {UniqueFd(), EIO};
    }
    // O_NONBLOCK was needed for the open alone; it stays set only if the caller asked for it.
    if ((flags & O_NONBLOCK) == 0) {
        const int fl = ::fcntl(r.value.get(), F_GETFL);
        if (fl < 0 || ::fcntl(r.value.get(), F_SETFL, fl & ~O_NONBLOCK) != 0) {
            return {UniqueFd(), errno};
        }
    }
    return r;
}

// For "a/b" the loop opens "a" under the base directory, then "b" under "a". A symlink at either
// step ends the walk with an error, while baseDir itself may lead through symlinks. An empty
// relPath returns the base directory; an empty component, as in "a//b", gives ENOENT.
SysResult<UniqueFd> OpenDirNofollow(const std::string& baseDir, const std::string& relPath) {
    if (baseDir.empty() || baseDir[0] != '/') {
        tlog::warnLog.Printf("BUG: OpenDirNofollow called with relative baseDir={}", tlog::Quote(baseDir));
        return {UniqueFd(), EINVAL};
    }
    if (!relPath.empty() && relPath[0] == '/') {
        tlog::warnLog.Printf("BUG: OpenDirNofollow called with absolute relPath={}", tlog::Quote(relPath));
        return {UniqueFd(), EINVAL};
    }
    int fd = noEintr([&] { return ::open(baseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) {
        return {UniqueFd(), errno};
    }
    UniqueFd cur(fd);
    size_t start = 0;
    while (start < relPath.size()) {
        size_t slash = relPath.find('/', start);
        std::string part =
            relPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? relPath.size() : slash + 1;
        auto next = Openat(cur.get(), part, O_RDONLY | O_NOFOLLOW | O_DIRECTORY, 0);
        if (!next.ok()) {
            return {UniqueFd(), next.err};
        }
        cur = std::move(next.value);
    }
    return {std::move(cur), 0};
}

int Fstatat(int dirfd, const std::string& name, struct stat* st, int flags) {
    if ((flags & AT_SYMLINK_NOFOLLOW) == 0) {
        tlog::warnLog.Printf("Fstatat: adding missing AT_SYMLINK_NOFOLLOW flag");
        flags |= AT_SYMLINK_NOFOLLOW;
    }
    return errOf(::fstatat(dirfd, name.c_str(), st, flags));
}

int Fchownat(int dirfd, const std::string& name, uid_t uid, gid_t gid, int flags) {
    if ((flags & AT_SYMLINK_NOFOLLOW) == 0) {
        tlog::warnLog.Printf("Fchownat: adding missing AT_SYMLINK_NOFOLLOW flag");
        flags |= AT_SYMLINK_NOFOLLOW;
    }
    return errOf(::fchownat(dirfd, name.c_str(), uid, gid, flags));
}

int FchmodatNofollow(int dirfd, const std::string& name, mode_t mode) {
    return errOf(::fchmodat(dirfd, name.c_str(), mode, AT_SYMLINK_NOFOLLOW));
}

int Faccessat(int dirfd, const std::string& name, int mode) {
    struct stat st {};
    if (int err = Fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW); err != 0) {
        return err;
    }
    // faccessat with no flags would follow the link and judge its target, so an existing symlink
    // counts as accessible. A missing name has already returned its error from Fstatat.
    if (S_ISLNK(st.st_mode)) {
        return 0;
    }
    return errOf(::faccessat(dirfd, name.c_str(), mode, 0));
}

SysResult<std::string> Readlinkat(int dirfd, const std::string& name) {
    std::string buf(128, '\0');
    for (;;) {
        ssize_t n = ::readlinkat(dirfd, name.c_str(), buf.data(), buf.size());
        if (n < 0) {
            return {std::string(), errno};
        }
        // readlinkat cuts a long target without an error, so a completely filled buffer may hold
        // only part of it. A target of 128 bytes fills the first buffer and is read again with
        // 256.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return {std::move(buf), 0};
        }
        buf.assign(buf.size() * 2, '\0');
    }
}

int Mknodat(int dirfd, const std::string& name, mode_t mode, dev_t dev) {
    return errOf(::mknodat(dirfd, name.c_str(), mode, dev));
}

int Symlinkat(const std::string& target, int dirfd, const std::string& name) {
    return errOf(::symlinkat(target.c_str(), dirfd, name.c_str()));
}

int Mkdirat(int dirfd, const std::string& name, mode_t mode) {
    return errOf(::mkdirat(dirfd, name.c_str(), mode));
}

int Unlinkat(int dirfd, const std::string& name, int flags) {
    return errOf(::unlinkat(dirfd, name.c_str(), flags));
}

// As rename does, this replaces an existing newName; Renameat2 takes flags that can change that.
int Renameat(int oldDirfd, const std::string& oldName, int newDirfd, const std::string& newName) {
    return errOf(::renameat(oldDirfd, oldName.c_str(), newDirfd, newName.c_str()));
}

int Renameat2(int oldDirfd, const std::string& oldName, int newDirfd, const std::string& newName,
              unsigned flags) {
    return errOf(::renameat2(oldDirfd, oldName.c_str(), newDirfd, newName.c_str(), flags));
}

int Linkat(int oldDirfd, const std::string& oldName, int newDirfd, const std::string& newName,
           int flags) {
    return errOf(::linkat(oldDirfd, oldName.c_str(), newDirfd, newName.c_str(), flags));
}

int UtimesNanoAtNofollow(int dirfd, const std::string& name,
                         const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime) {
    // c_str() would end at the first zero byte, and the times of another file, one with the
    // shorter name, would be set.
    if (name.find('\0') != std::string::npos) {
        return EINVAL;
    }
    const timespec ts[2] = {fuse::UtimeToTimespec(atime), fuse::UtimeToTimespec(mtime)};
    return errOf(::utimensat(dirfd, name.c_str(), ts, AT_SYMLINK_NOFOLLOW));
}

int FutimesNano(int fd, const std::optional<fuse::Time>& atime,
                const std::optional<fuse::Time>& mtime) {
    const timespec ts[2] = {fuse::UtimeToTimespec(atime), fuse::UtimeToTimespec(mtime)};
    return errOf(::futimens(fd, ts));
}

SysResult<std::vector<std::byte>> Fgetxattr(int fd, const std::string& name) {
    std::vector<std::byte> buf(XATTR_BUFSZ);
    ssize_t n = ::fgetxattr(fd, name.c_str(), buf.data(), buf.size());
    if (n < 0) {
        // ERANGE means the value did not fit the buffer. It is reported as EOVERFLOW, the same
        // error as for a value that fits but reaches the size limit below.
        return {{}, errno == ERANGE ? EOVERFLOW : errno};
    }
    if (static_cast<size_t>(n) >= XATTR_SIZE_MAX_VALUE) {
        return {{}, EOVERFLOW};
    }
    buf.resize(static_cast<size_t>(n));
    buf.shrink_to_fit();
    return {std::move(buf), 0};
}

SysResult<std::vector<std::string>> Flistxattr(int fd) {
    std::vector<char> buf(XATTR_BUFSZ);
    ssize_t n = ::flistxattr(fd, buf.data(), buf.size());
    if (n < 0) {
        return {{}, errno == ERANGE ? EOVERFLOW : errno};
    }
    if (static_cast<size_t>(n) >= XATTR_SIZE_MAX_VALUE) {
        return {{}, EOVERFLOW};
    }
    std::vector<std::string> names;
    size_t start = 0;
    // The kernel returns the names one after another, each ended by a zero byte. For "user.a" and
    // "user.b" the zero at i = 6 completes the first name and moves start to 7. Empty names are
    // skipped.
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        if (buf[i] == '\0') {
            if (i > start) {
                names.emplace_back(buf.data() + start, i - start);
            }
            start = i + 1;
        }
    }
    // Keeps a last name that has no zero byte after it.
    if (start < static_cast<size_t>(n)) {
        names.emplace_back(buf.data() + start, static_cast<size_t>(n) - start);
    }
    return {std::move(names), 0};
}

// Works in two passes: entries with a known type are taken from the listing, the others are looked
// up by name after the directory is closed. Those therefore come last, whatever their place in the
// listing. An error in either pass, other than a vanished name, discards the whole result.
SysResult<std::vector<fuse::DirEntry>> Getdents(int dirfd) {
    // Read through a duplicate of our own: the caller's descriptor keeps its position.
    auto dup = Openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (!dup.ok()) {
        return {{}, dup.err};
    }
    DIR* dir = ::fdopendir(dup.value.get());
    if (dir == nullptr) {
        return {{}, errno};
    }
    // closedir closes the descriptor; without the release it would be closed twice.
    dup.value.release();  // now owned by dir
    // The listing carries each entry's type and inode number; only a file system that leaves
    // the type out costs a stat per entry.
    std::vector<fuse::DirEntry> entries;
    std::vector<std::string> unknown;
    int err = 0;
    for (;;) {
        // readdir returns null both at the end and on failure, and only a changed errno tells them
        // apart.
        errno = 0;
        const dirent* de = ::readdir(dir);
        if (de == nullptr) {
            err = errno;
            break;
        }
        std::string_view n(de->d_name);
        if (n == "." || n == "..") {
            continue;
        }
        if (de->d_type == DT_UNKNOWN) {
            unknown.emplace_back(n);
            continue;
        }
        fuse::DirEntry entry;
        // Holds the file type bits alone, without permissions, just as the S_IFMT mask does in the
        // second pass.
        entry.Mode = DTTOIF(de->d_type);
        entry.Name = std::string(n);
        entry.Ino = de->d_ino;
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    if (err != 0) {
        return {{}, err};
    }
    for (auto& name : unknown) {
        struct stat st {};
        int e = Fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW);
        // The entry was removed between the listing and the stat, so it is left out as if never
        // seen.
        if (e == ENOENT) {
            continue;
        }
        if (e != 0) {
            return {{}, e};
        }
        fuse::DirEntry entry;
        entry.Mode = st.st_mode & S_IFMT;
        entry.Name = std::move(name);
        entry.Ino = st.st_ino;
        entries.push_back(std::move(entry));
    }
    return {std::move(entries), 0};
}

SysResult<UniqueFd> OpenatUser(int dirfd, const std::string& name, int flags, mode_t mode,
                            const fuse::Context* ctx) {
    // The kernel checks access against the borrowed identity and makes it the owner of a file
    // created here, so no chown is needed afterwards.
    return asUser(ctx, [&] { return Openat(dirfd, name, flags, mode); });
}

int MknodatUser(int dirfd, const std::string& name, mode_t mode, dev_t dev,
                const fuse::Context* ctx) {
    return asUser(ctx, [&] { return Mknodat(dirfd, name, mode, dev); });
}

int SymlinkatUser(const std::string& target, int dirfd, const std::string& name,
                  const fuse::Context* ctx) {
    return asUser(ctx, [&] { return Symlinkat(target, dirfd, name); });
}

int MkdiratUser(int dirfd, const std::string& name, mode_t mode, const fuse::Context* ctx) {
    return asUser(ctx, [&] { return Mkdirat(dirfd, name, mode); });
}

int Dup3(int oldfd, int newfd, int flags) {
    // dup3 rejects equal descriptors with EINVAL, while dup2 accepts them and changes nothing, so
    // with flags of 0 that case succeeds. Both return newfd on success, often above 0, which is
    // why errOf does not fit here.
    int rc = flags == 0 ? ::dup2(oldfd, newfd) : ::dup3(oldfd, newfd, flags);
    return rc < 0 ? errno : 0;
}

int EnospcPrealloc(int /*fd*/, off_t /*off*/, off_t /*len*/) { return 0; }

int Fallocate(int /*fd*/, int /*mode*/, off_t /*off*/, off_t /*len*/) { return EOPNOTSUPP; }

}  // namespace cryptfs::syscallcompat
