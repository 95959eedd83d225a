#pragma once

#include <QList>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>

// File-system utilities on file URLs. Synchronous and stateless: callers run the size
// utilities on background queues. Names are the bytes they are on disk: a file URL keeps bytes
// that are not UTF-8 percent-encoded (fileUrl, localPath).
// Links are never followed. Failures of the file system throw std::filesystem::filesystem_error
// (a std::system_error with the errno).
namespace cofferix {

// Answers true for a URL whose size must not be read (it then counts 0).
using SkipTest = std::function<bool(const QUrl&)>;

std::filesystem::path localPath(const QUrl& url);
QUrl fileUrl(const std::filesystem::path& path);

// Whether the entry itself is a folder: a link is not followed (a link to a folder is none), and
// an entry that cannot be read is none.
bool isDirectoryEntry(const QUrl& url);

// The folder's entries without the hidden ones (a leading dot), in listing order.
QList<QUrl> contentsOfDirectoryWithoutHidden(const QUrl& folder);

// 0 without touching the disk when `skip` answers true; else the item's own size (a link's
// own). An item that has no size (a folder, a FIFO, a device) gives 0 when `allowMissingSize`,
// else CommonError::unknown().
std::int64_t fileSize(const QUrl& url, bool allowMissingSize, const SkipTest& skip = {});

// Adds the sizes below `url` (hidden items included) to `total`. A folder's sub-total is added
// only once every entry succeeded: on a failure `total` is left as it was and the failure thrown.
// `skip` is asked for files, never for folders.
void addFileSizesRecursively(const QUrl& url, std::int64_t& total, bool allowMissingSize,
                             const SkipTest& skip = {});

// Whether the path is at or below a mount point of a locker in this process's mount table, by
// whole path components.
bool isInMountedLocker(const QUrl& url);

}  // namespace cofferix
