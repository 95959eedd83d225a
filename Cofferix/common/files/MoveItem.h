#pragma once

#include <QUrl>

namespace cofferix {

// Moves `from` to `to` on one file system and never over an existing item (Linux rename(2)
// would replace it): renameat2 with RENAME_NOREPLACE, where the file system lacks that flag an
// lstat check and then rename. Throws CommonError::fileAlreadyExists() when `to` exists, else
// std::filesystem::filesystem_error with the errno (EXDEV across file systems).
void moveItemNoReplace(const QUrl& from, const QUrl& to);

}  // namespace cofferix
