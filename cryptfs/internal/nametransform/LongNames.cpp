/*
 * Tells apart the kinds of cipher names and reads or deletes the file that keeps a long name's
 * full encrypted form. That file is named after the hashed entry plus LongNameSuffix, and both
 * functions append the suffix themselves, so callers pass the entry's own name.
 */
#include "internal/nametransform/LongNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::nametransform {

// The Base64 alphabet has no dot, so an encrypted name can never start with the prefix, nor a hash
// end with the suffix. The suffix is tested only on prefixed names.
NameKind NameType(std::string_view cipherName) {
    if (!cipherName.starts_with(LongNamePrefix)) {
        return LongNameNone;
    }
    if (cipherName.ends_with(LongNameSuffix)) {
        return LongNameFilename;
    }
    return LongNameContent;
}

bool IsLongContent(std::string_view cipherName) {
    return NameType(cipherName) == LongNameContent;
}

Result<std::string> ReadLongNameAt(int dirfd, std::string_view longName) {
    const std::string name = std::string(longName) + std::string(LongNameSuffix);
    // Read once and closed: a regular file reads the same without clearing O_NONBLOCK.
    auto file = syscallcompat::OpenatRegular(dirfd, name, O_RDONLY | O_NONBLOCK);
    if (!file.ok()) {
        return {{}, Error::Sys(file.err)};
    }
    const int fd = file.value.get();
    // One byte above the limit, so that a file that is too long shows as have = 345 without being
    // read whole.
    std::string buf(LongNameMaxContent + 1, '\0');
    size_t have = 0;
    while (have < buf.size()) {
        // Reading goes on until the end of the file or a full buffer, as one call may return less
        // than asked.
        ssize_t n = ::pread(fd, buf.data() + have, buf.size() - have, static_cast<off_t>(have));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {{}, Error::Sys(errno)};
        }
        if (n == 0) {
            break;
        }
        have += static_cast<size_t>(n);
    }
    file.value.reset();
    if (have == 0) {
        return {{}, Error::Text("ReadLongName: empty file")};
    }
    if (have > LongNameMaxContent) {
        return {
            {},
            Error::Text(fmt::format("ReadLongName: size={} > limit={}", have, LongNameMaxContent))};
    }
    buf.resize(have);
    return {std::move(buf), {}};
}

Error DeleteLongNameAt(int dirfd, std::string_view longName) {
    const std::string name = std::string(longName) + std::string(LongNameSuffix);
    // Every failure is logged and returned, a missing name file included.
    if (::unlinkat(dirfd, name.c_str(), 0) != 0) {
        Error err = Error::Sys(errno);
        tlog::warnLog.Printf("DeleteLongName: {}", err);
        return err;
    }
    return {};
}

// "a/b/c" gives "a/b", and "a" gives "".
std::string Dir(std::string_view relPath) {
    const size_t slash = relPath.rfind('/');
    if (slash == std::string_view::npos) {
        return "";
    }
    return std::string(relPath.substr(0, slash));
}

}  // namespace cryptfs::nametransform
