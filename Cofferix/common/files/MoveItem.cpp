/*
 * Moves an item with a kernel-checked rename, falls back to a separate existence check, and turns
 * what remains in errno into an exception.
 */
#include "common/files/MoveItem.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "common/CommonError.h"

namespace cofferix {

void moveItemNoReplace(const QUrl& from, const QUrl& to) {
    const QByteArray source = QFile::encodeName(from.toLocalFile());
    const QByteArray target = QFile::encodeName(to.toLocalFile());
    int result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                             RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        struct stat status {};
        // lstat does not follow links, so a dangling link at the target still counts as existing.
        if (::lstat(target.constData(), &status) == 0) {
            // Set by hand so that both routes reach the same EEXIST branch below.
            errno = EEXIST;
        } else {
            result = ::rename(source.constData(), target.constData());
        }
    }
    if (result == 0) {
        return;
    }
    if (errno == EEXIST) {
        throw CommonError::fileAlreadyExists();
    }
    throw std::filesystem::filesystem_error("rename", source.toStdString(), target.toStdString(),
                                            std::error_code(errno, std::generic_category()));
}

}  // namespace cofferix
