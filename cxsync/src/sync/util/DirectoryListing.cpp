/*
 * Lists a folder's entry names through a directory stream held by a unique_ptr, so every return
 * and throw closes an opened stream.
 */
#include "sync/util/DirectoryListing.h"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace cxsync {

namespace {
struct CloseDir {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
}  // namespace

std::vector<std::string> listDirectory(const cxfs::AbsolutePath& directory, bool deniedIsEmpty) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, CloseDir> dir(::opendir(directory.utf8().c_str()));
    if (!dir) {
        // Copied at once, since later calls, such as building the message text, may overwrite
        // errno.
        const int error = errno;
        if (deniedIsEmpty && (error == EACCES || error == EPERM)) {
            return names;
        }
        throw std::system_error(error, std::generic_category(), directory.utf8());
    }
    for (;;) {
        // readdir returns null both at the end and on failure, and only a failure sets errno,
        // hence the reset before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                throw std::system_error(errno, std::generic_category(), directory.utf8());
            }
            return names;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
}

}  // namespace cxsync
