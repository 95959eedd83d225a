/*
 * Reads and creates the IV file of a cipher directory, always relative to an open directory
 * descriptor. Reading accepts exactly DirIVLen bytes that are not all zero, so a damaged file
 * gives an error instead of a wrong IV. Writing leaves exclusive creation and clean-up to
 * writeNewFileAt.
 */
#include "internal/nametransform/DirIV.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "internal/cryptocore/Random.h"
#include "internal/nametransform/FileAt.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/syscallcompat/SyscallCompat.h"

namespace cryptfs::nametransform {

Result<Bytes> ReadDirIVAt(int dirfd) {
    // Read once and closed: a regular file reads the same without clearing O_NONBLOCK.
    auto file = syscallcompat::OpenatRegular(dirfd, std::string(DirIVFilename), O_RDONLY | O_NONBLOCK);
    if (!file.ok()) {
        return {{}, Error::Sys(file.err)};
    }
    const int fd = file.value.get();
    // One byte more than wanted, so that a longer file is noticed.
    Bytes iv(DirIVLen + 1);
    ssize_t n;
    do {
        n = ::read(fd, iv.data(), iv.size());
    } while (n < 0 && errno == EINTR);
    // Saved before the reset, since closing may overwrite errno.
    const int readErrno = errno;
    file.value.reset();
    if (n < 0) {
        return {{}, Error::Text("read failed: " + Error::Sys(readErrno).Message())};
    }
    // An empty file gives n = 0, a longer one DirIVLen + 1; both are refused here.
    if (static_cast<size_t>(n) != DirIVLen) {
        return {{}, Error::Text(fmt::format("wanted {} bytes, got {}", DirIVLen, n))};
    }
    iv.resize(DirIVLen);
    if (std::all_of(iv.begin(), iv.end(), [](uint8_t c) { return c == 0; })) {
        return {{}, Error::Text("diriv is all-zero")};
    }
    return {std::move(iv), {}};
}

Error WriteDirIVAt(int dirfd) {
    const Bytes iv = cryptocore::RandBytes(DirIVLen);
    // The 0 logs every failed open, EEXIST included; a full disk while writing is returned without
    // a warning.
    return writeNewFileAt(dirfd, std::string(DirIVFilename), 0440, iv, "WriteDirIV", 0, ENOSPC);
}

}  // namespace cryptfs::nametransform
