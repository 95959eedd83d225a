/*
 * Creates a file and fills it in one go, reporting the first error as an errno. Past the exclusive
 * open the file is known to be this call's own, which is why the failure paths may unlink the
 * name.
 */
#include "internal/nametransform/FileAt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "internal/tlog/Log.h"

namespace cryptfs::nametransform {

namespace {

// Returns 0 or an errno. A short write moves the view forward and goes on with the remainder; an
// interrupted one is repeated.
int writeAll(int fd, ByteView data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data = data.subspan(static_cast<size_t>(n));
    }
    return 0;
}

}  // namespace

Error writeNewFileAt(int dirfd, const std::string& name, int mode, ByteView content,
                     std::string_view logPrefix, int quietOpenErrno, int quietWriteErrno) {
    // The mode applies to later opens, so a read-only one such as 0400 still lets this descriptor
    // write.
    const int fd =
        ::openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        Error err = Error::Sys(errno);
        if (err.Errno() != quietOpenErrno) {
            tlog::warnLog.Printf("{}: Openat: {}", logPrefix, err);
        }
        return err;
    }
    if (int e = writeAll(fd, content); e != 0) {
        ::close(fd);
        Error err = Error::Sys(e);
        if (e != quietWriteErrno) {
            tlog::warnLog.Printf("{}: Write: {}", logPrefix, err);
        }
        ::unlinkat(dirfd, name.c_str(), 0);
        return err;
    }
    // Some file systems report a failed write only at close, so this counts as a failed write too.
    if (::close(fd) != 0) {
        Error err = Error::Sys(errno);
        tlog::warnLog.Printf("{}: Close: {}", logPrefix, err);
        ::unlinkat(dirfd, name.c_str(), 0);
        return err;
    }
    return {};
}

}  // namespace cryptfs::nametransform
