#pragma once

// The front end's one door to the system calls on the cipher directory. Every call works
// relative to an open directory descriptor and never follows a symbolic link inside the cipher
// tree: the no-follow flags are added here when a caller forgot them.
//
// Error convention: a function returns 0 or a positive errno; values come back through a
// SysResult. Nothing throws. All functions are safe to call from any number of threads.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "fuse/Attr.h"
#include "fuse/Types.h"
#include "internal/syscallcompat/UniqueFd.h"

namespace cryptfs::syscallcompat {

template <class T>
struct SysResult {
    T value{};
    int err = 0;
    [[nodiscard]] bool ok() const { return err == 0; }
};

// Largest extended-attribute value we hand out, and the read buffer (1 KiB more, to recognise
// values that do not fit).
inline constexpr size_t XATTR_SIZE_MAX_VALUE = 65536;
inline constexpr size_t XATTR_BUFSZ = XATTR_SIZE_MAX_VALUE + 1024;

// The open flags that can change a file; a handle opened with any of them is write-capable.
inline constexpr int kOpenWriteMask = O_WRONLY | O_RDWR | O_APPEND | O_CREAT | O_TRUNC;

// openat(2). O_CREAT without O_EXCL gets O_EXCL; an open without O_CREAT gets O_NOFOLLOW
// (both with a warning). Returns the new descriptor.
[[nodiscard]] SysResult<UniqueFd> Openat(int dirfd, const std::string& name, int flags, mode_t mode);

// Opens baseDir/relPath as a directory, one component at a time, never following a link in
// relPath (links inside baseDir itself are followed). baseDir must be absolute, relPath
// relative; otherwise EINVAL.
[[nodiscard]] SysResult<UniqueFd> OpenDirNofollow(const std::string& baseDir,
                                               const std::string& relPath);

// fstatat(2) and fchownat(2), always with AT_SYMLINK_NOFOLLOW.
[[nodiscard]] int Fstatat(int dirfd, const std::string& name, struct stat* st, int flags);
[[nodiscard]] int Fchownat(int dirfd, const std::string& name, uid_t uid, gid_t gid, int flags);

// fchmodat(2) on the entry itself (a symbolic link gives EOPNOTSUPP: Linux links have no mode).
[[nodiscard]] int FchmodatNofollow(int dirfd, const std::string& name, mode_t mode);

// Access check that does not follow a final link: a symbolic link always passes.
[[nodiscard]] int Faccessat(int dirfd, const std::string& name, int mode);

// The target text of a symbolic link, any length.
[[nodiscard]] SysResult<std::string> Readlinkat(int dirfd, const std::string& name);

// mknodat(2), symlinkat(2), mkdirat(2), unlinkat(2), renameat(2), linkat(2) relative to dirfd.
[[nodiscard]] int Mknodat(int dirfd, const std::string& name, mode_t mode, dev_t dev);
[[nodiscard]] int Symlinkat(const std::string& target, int dirfd, const std::string& name);
[[nodiscard]] int Mkdirat(int dirfd, const std::string& name, mode_t mode);
[[nodiscard]] int Unlinkat(int dirfd, const std::string& name, int flags);
[[nodiscard]] int Renameat(int oldDirfd, const std::string& oldName, int newDirfd,
                           const std::string& newName);
// renameat2(2): renameat with RENAME_NOREPLACE or RENAME_EXCHANGE.
[[nodiscard]] int Renameat2(int oldDirfd, const std::string& oldName, int newDirfd,
                            const std::string& newName, unsigned flags);
[[nodiscard]] int Linkat(int oldDirfd, const std::string& oldName, int newDirfd,
                         const std::string& newName, int flags);

// Sets the times of the named entry itself, never of a link's target. A missing time stays.
[[nodiscard]] int UtimesNanoAtNofollow(int dirfd, const std::string& name,
                                       const std::optional<fuse::Time>& atime,
                                       const std::optional<fuse::Time>& mtime);
// Sets the times of an open file. A missing time stays.
[[nodiscard]] int FutimesNano(int fd, const std::optional<fuse::Time>& atime,
                              const std::optional<fuse::Time>& mtime);

// All entries of an open directory except "." and "..", with file type and inode number, in
// the order the system gives them. The descriptor stays open and keeps its position; a name
// that vanishes while the listing runs is left out.
[[nodiscard]] SysResult<std::vector<fuse::DirEntry>> Getdents(int dirfd);

// The same calls performed with the file-system identity of the request's user when ctx is
// given (per thread; the process identity is untouched), else with the process's identity.
// A failed identity switch creates nothing.
[[nodiscard]] SysResult<UniqueFd> OpenatUser(int dirfd, const std::string& name, int flags,
                                          mode_t mode, const fuse::Context* ctx);
[[nodiscard]] int MknodatUser(int dirfd, const std::string& name, mode_t mode, dev_t dev,
                              const fuse::Context* ctx);
[[nodiscard]] int SymlinkatUser(const std::string& target, int dirfd, const std::string& name,
                                const fuse::Context* ctx);
[[nodiscard]] int MkdiratUser(int dirfd, const std::string& name, mode_t mode,
                              const fuse::Context* ctx);

// The value of an attribute. ERANGE and values of XATTR_SIZE_MAX_VALUE bytes or more give
// EOVERFLOW, so that a caller never retries forever.
[[nodiscard]] SysResult<std::vector<std::byte>> Fgetxattr(int fd, const std::string& name);
// The attribute names, same size rules.
[[nodiscard]] SysResult<std::vector<std::string>> Flistxattr(int fd);

// dup2 for flags 0, dup3 otherwise.
[[nodiscard]] int Dup3(int oldfd, int newfd, int flags);

// The preallocation step before header and block writes: succeeds and changes nothing.
[[nodiscard]] int EnospcPrealloc(int fd, off_t off, off_t len);
// A request to allocate space: always EOPNOTSUPP.
[[nodiscard]] int Fallocate(int fd, int mode, off_t off, off_t len);

}  // namespace cryptfs::syscallcompat
