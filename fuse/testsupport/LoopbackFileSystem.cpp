/*
 * Serves file system operations by passing them to the matching system calls on a directory tree
 * below m_root. The file system half turns each relative path into a real one, and its Open and
 * Create wrap the new descriptor in a LoopbackFile. That object owns the descriptor from then on
 * and runs its reads, writes and attribute calls under one mutex until it is released. Failures
 * come back as the errno of the failed call.
 */
#include "testsupport/LoopbackFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace fusetest {

using fuse::ErrnoStatus;
using fuse::OK;
using fuse::Status;

namespace {

// For calls that return a negative value on failure. The call should be the direct argument, since
// anything run in between could overwrite errno.
Status result(int rc) { return rc < 0 ? ErrnoStatus() : OK; }

}  // namespace

// Closes the descriptor only if Release has not done so already, which it marks with -1.
LoopbackFile::~LoopbackFile() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

Status LoopbackFile::Allocate(uint64_t off, uint64_t size, uint32_t mode) {
    // The lock is held for the whole system call, here and in the methods below, so that Release
    // can't close the descriptor while it is in use. A call that comes after Release passes -1 and
    // gets EBADF.
    std::lock_guard lock(m_mutex);
    return result(fallocate(m_fd, static_cast<int>(mode), static_cast<off_t>(off),
                            static_cast<off_t>(size)));
}
Status LoopbackFile::Chmod(uint32_t perms) {
    std::lock_guard lock(m_mutex);
    return result(fchmod(m_fd, perms));
}
Status LoopbackFile::Chown(uint32_t uid, uint32_t gid) {
    std::lock_guard lock(m_mutex);
    return result(fchown(m_fd, uid, gid));
}
Status LoopbackFile::Flush() {
    std::lock_guard lock(m_mutex);
    // Close a duplicate so that errors of delayed writes surface at close(2).
    const int d = dup(m_fd);
    // Just the duplicate is closed. m_fd stays open, so Flush can run several times during the
    // life of the file.
    return d < 0 ? ErrnoStatus() : result(close(d));
}
// The flags argument is ignored: data and metadata are both synced, whatever the caller asks for.
Status LoopbackFile::Fsync(int) {
    std::lock_guard lock(m_mutex);
    return result(fsync(m_fd));
}
Status LoopbackFile::GetAttr(fuse::Attr& out) {
    std::lock_guard lock(m_mutex);
    struct stat st {};
    if (fstat(m_fd, &st) != 0) {
        return ErrnoStatus();
    }
    out.FromStat(st);
    return OK;
}
Status LoopbackFile::Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) {
    std::lock_guard lock(m_mutex);
    // pread takes the position as an argument and leaves the shared file offset alone, so requests
    // can come in any order.
    const ssize_t n = pread(m_fd, dest.data(), dest.size(), off);
    if (n < 0) {
        return ErrnoStatus();
    }
    // Near the end of the file n can be smaller than the buffer, and at or past the end it is 0.
    // Both are successes, and the result covers only the bytes really read.
    out = fuse::ReadResultData(dest.first(static_cast<size_t>(n)));
    return OK;
}
void LoopbackFile::Release() {
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0) {
        close(m_fd);
        // Makes a second Release and the destructor do nothing. Without it they would close the
        // same number again, which may by then belong to another open file.
        m_fd = -1;
    }
}
std::string LoopbackFile::String() { return "LoopbackFile(" + std::to_string(m_fd) + ")"; }
Status LoopbackFile::Truncate(uint64_t size) {
    std::lock_guard lock(m_mutex);
    return result(ftruncate(m_fd, static_cast<off_t>(size)));
}
Status LoopbackFile::Utimens(const std::optional<fuse::Time>& atime,
                             const std::optional<fuse::Time>& mtime) {
    std::lock_guard lock(m_mutex);
    // The order is fixed by futimens: access time first, then modification time. A time that is
    // not given becomes the value that leaves it unchanged.
    const timespec ts[2] = {fuse::UtimeToTimespec(atime), fuse::UtimeToTimespec(mtime)};
    return result(futimens(m_fd, ts));
}
Status LoopbackFile::Write(std::span<const std::byte> data, int64_t off, uint32_t& written) {
    std::lock_guard lock(m_mutex);
    const ssize_t n = pwrite(m_fd, data.data(), data.size(), off);
    // The count is set on failure too, so the caller never sees an old value. A short write is a
    // success with a count below data.size().
    written = n < 0 ? 0 : static_cast<uint32_t>(n);
    return n < 0 ? ErrnoStatus() : OK;
}

// Paths are relative to the root and have no leading slash: with root "/tmp/r", "a/b" becomes
// "/tmp/r/a/b". The empty path is the root itself and gets no trailing slash.
std::string LoopbackFileSystem::full(const std::string& path) const {
    return path.empty() ? m_root : m_root + "/" + path;
}

Status LoopbackFileSystem::Access(const std::string& path, uint32_t mask, const fuse::Context&) {
    // access checks with the real user id of this process. The caller's identity in the context is
    // not used.
    return result(access(full(path).c_str(), static_cast<int>(mask)));
}
Status LoopbackFileSystem::Chmod(const std::string& path, uint32_t mode, const fuse::Context&) {
    return result(chmod(full(path).c_str(), mode));
}
Status LoopbackFileSystem::Chown(const std::string& path, uint32_t uid, uint32_t gid,
                                 const fuse::Context&) {
    // lchown changes a symbolic link itself and not the file it points to.
    return result(lchown(full(path).c_str(), uid, gid));
}
Status LoopbackFileSystem::Create(const std::string& path, uint32_t flags, uint32_t mode,
                                  std::shared_ptr<nodefs::File>& file, const fuse::Context&) {
    // O_CREAT is added in case the flags lack it, and O_CLOEXEC keeps the descriptor from leaking
    // into programs this process starts. The process umask still applies to mode.
    const int fd = open(full(path).c_str(), static_cast<int>(flags) | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        return ErrnoStatus();
    }
    // The LoopbackFile owns the descriptor now and closes it, so there must be no close here.
    file = std::make_shared<LoopbackFile>(fd);
    return OK;
}
Status LoopbackFileSystem::GetAttr(const std::string& path, fuse::Attr& out,
                                   const fuse::Context&) {
    struct stat st {};
    // lstat describes a symbolic link as a link. With stat the caller would see the type and size
    // of its target, and a dangling link would fail with ENOENT.
    if (lstat(full(path).c_str(), &st) != 0) {
        return ErrnoStatus();
    }
    out.FromStat(st);
    return OK;
}
Status LoopbackFileSystem::GetXAttr(const std::string& path, const std::string& name,
                                    std::vector<std::byte>& value, const fuse::Context&) {
    // Asks for the size, then fetches the value. The attribute can change between the two calls:
    // if it grows from 10 to 20 bytes, the second call fails with ERANGE and the loop starts over
    // with the new size.
    for (;;) {
        const ssize_t n = lgetxattr(full(path).c_str(), name.c_str(), nullptr, 0);
        if (n < 0) {
            return ErrnoStatus();
        }
        value.resize(static_cast<size_t>(n));
        const ssize_t m = lgetxattr(full(path).c_str(), name.c_str(), value.data(), value.size());
        if (m < 0 && errno == ERANGE) {
            continue;  // grew in between
        }
        if (m < 0) {
            return ErrnoStatus();
        }
        // Cuts the buffer to what was really read, in case the value shrank after the size was
        // asked for.
        value.resize(static_cast<size_t>(m));
        return OK;
    }
}
Status LoopbackFileSystem::Link(const std::string& oldPath, const std::string& newPath,
                                const fuse::Context&) {
    return result(link(full(oldPath).c_str(), full(newPath).c_str()));
}
Status LoopbackFileSystem::ListXAttr(const std::string& path, std::vector<std::string>& names,
                                     const fuse::Context&) {
    const ssize_t n = llistxattr(full(path).c_str(), nullptr, 0);
    if (n < 0) {
        return ErrnoStatus();
    }
    std::string buf(static_cast<size_t>(n), '\0');
    const ssize_t m = llistxattr(full(path).c_str(), buf.data(), buf.size());
    if (m < 0) {
        return ErrnoStatus();
    }
    buf.resize(static_cast<size_t>(m));
    names.clear();
    // The names come as one block, each ended by a NUL. For "user.a\0user.b\0" the ends are found
    // at 6 and 13, and pos goes 0, 7, 14, where 14 is the block's size and ends the loop.
    for (size_t pos = 0; pos < buf.size();) {
        const size_t end = buf.find('\0', pos);
        names.push_back(buf.substr(pos, end - pos));
        // npos + 1 would wrap to 0 and start the scan again, so a last name without a NUL moves
        // pos straight to the end.
        pos = end == std::string::npos ? buf.size() : end + 1;
    }
    return OK;
}
Status LoopbackFileSystem::Mkdir(const std::string& path, uint32_t mode, const fuse::Context&) {
    return result(mkdir(full(path).c_str(), mode));
}
Status LoopbackFileSystem::Mknod(const std::string& path, uint32_t mode, uint32_t dev,
                                 const fuse::Context&) {
    // The mode carries the file type as well as the permissions. dev matters only for device
    // nodes.
    return result(mknod(full(path).c_str(), mode, dev));
}
Status LoopbackFileSystem::Open(const std::string& path, uint32_t flags,
                                std::shared_ptr<nodefs::File>& file, const fuse::Context&) {
    const int fd = open(full(path).c_str(), static_cast<int>(flags) | O_CLOEXEC);
    if (fd < 0) {
        return ErrnoStatus();
    }
    // As in Create, ownership passes to the LoopbackFile. `file` is left untouched when the open
    // fails.
    file = std::make_shared<LoopbackFile>(fd);
    return OK;
}
Status LoopbackFileSystem::OpenDir(const std::string& path, std::vector<fuse::DirEntry>& entries,
                                   const fuse::Context&) {
    DIR* d = opendir(full(path).c_str());
    if (d == nullptr) {
        return ErrnoStatus();
    }
    // Done only after opendir has succeeded, so a failure leaves the caller's list as it was.
    entries.clear();
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The directory's links to itself and its parent are left out, so an empty directory gives
        // an empty list.
        if (name == "." || name == "..") {
            continue;
        }
        // DTTOIF moves the directory entry type to where a mode keeps it: 4 for a directory
        // becomes 0x4000, 8 for a regular file becomes 0x8000. No permission bits are filled in.
        entries.push_back({static_cast<uint32_t>(DTTOIF(e->d_type)), name, e->d_ino});
    }
    closedir(d);
    return OK;
}
Status LoopbackFileSystem::Readlink(const std::string& path, std::string& target,
                                    const fuse::Context&) {
    std::string buf(4096, '\0');
    const ssize_t n = readlink(full(path).c_str(), buf.data(), buf.size());
    if (n < 0) {
        return ErrnoStatus();
    }
    // readlink adds no terminating NUL, so its return value is the only sign of where the target
    // ends.
    buf.resize(static_cast<size_t>(n));
    target = std::move(buf);
    return OK;
}
Status LoopbackFileSystem::RemoveXAttr(const std::string& path, const std::string& name,
                                       const fuse::Context&) {
    return result(lremovexattr(full(path).c_str(), name.c_str()));
}
Status LoopbackFileSystem::Rename(const std::string& oldPath, const std::string& newPath,
                                  uint32_t flags, const fuse::Context&) {
    // renameat2 is used because plain rename has no way to pass flags such as RENAME_NOREPLACE.
    // With flags 0 the two do the same.
    return result(
        renameat2(AT_FDCWD, full(oldPath).c_str(), AT_FDCWD, full(newPath).c_str(), flags));
}
Status LoopbackFileSystem::Rmdir(const std::string& path, const fuse::Context&) {
    return result(rmdir(full(path).c_str()));
}
Status LoopbackFileSystem::SetXAttr(const std::string& path, const std::string& name,
                                    std::span<const std::byte> value, int flags,
                                    const fuse::Context&) {
    // The flags go through unchanged, so XATTR_CREATE fails if the name exists and XATTR_REPLACE
    // fails if it doesn't.
    return result(lsetxattr(full(path).c_str(), name.c_str(), value.data(), value.size(), flags));
}
std::optional<fuse::StatfsOut> LoopbackFileSystem::StatFs(const std::string& path) {
    struct statfs st {};
    if (statfs(full(path).c_str(), &st) != 0) {
        // The return type has no room for a status, so the errno is dropped and the caller learns
        // only that there is no answer.
        return std::nullopt;
    }
    fuse::StatfsOut out;
    out.FromStatfs(st);
    return out;
}
Status LoopbackFileSystem::Symlink(const std::string& target, const std::string& linkPath,
                                   const fuse::Context&) {
    // Only the link's own path is put under the root. The target is stored exactly as given, so
    // that Readlink returns the same text.
    return result(symlink(target.c_str(), full(linkPath).c_str()));
}
Status LoopbackFileSystem::Truncate(const std::string& path, uint64_t size,
                                    const fuse::Context&) {
    // Growing a file this way fills the new part with zeros.
    return result(truncate(full(path).c_str(), static_cast<off_t>(size)));
}
Status LoopbackFileSystem::Unlink(const std::string& path, const fuse::Context&) {
    return result(unlink(full(path).c_str()));
}
Status LoopbackFileSystem::Utimens(const std::string& path, const std::optional<fuse::Time>& atime,
                                   const std::optional<fuse::Time>& mtime,
                                   const fuse::Context&) {
    const timespec ts[2] = {fuse::UtimeToTimespec(atime), fuse::UtimeToTimespec(mtime)};
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, in line with GetAttr, which reports the
    // link's own times.
    return result(utimensat(AT_FDCWD, full(path).c_str(), ts, AT_SYMLINK_NOFOLLOW));
}

}  // namespace fusetest
