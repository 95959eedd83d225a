#include "browser/files/FileUtilities.h"

#include <QFile>

#include <QByteArray>

#include <sys/stat.h>

#include <cerrno>

#include "common/CommonError.h"
#include "mountwatch/MountInfo.h"

namespace cofferix {

namespace fs = std::filesystem;

namespace {

struct stat statOrThrow(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        throw fs::filesystem_error("lstat", path, std::error_code(errno, std::generic_category()));
    }
    return status;
}

bool isAtOrBelow(const fs::path& path, const fs::path& root) {
    auto candidate = path.begin();
    for (auto part = root.begin(); part != root.end(); ++part, ++candidate) {
        if (part->empty()) {
            continue;  // the empty last part of a root written with a trailing slash
        }
        if (candidate == path.end() || *candidate != *part) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Through the percent-encoded form, so that bytes which are not UTF-8 survive the URL.
fs::path localPath(const QUrl& url) {
    if (!url.isLocalFile()) {
        return fs::path(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return fs::path(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                        .toStdString());
}

QUrl fileUrl(const fs::path& path) {
    const fs::path absolute = path.is_absolute() ? path : fs::absolute(path);
    return QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(absolute.native()).toPercentEncoding("/"),
        QUrl::StrictMode);
}

QList<QUrl> contentsOfDirectoryWithoutHidden(const QUrl& folder) {
    QList<QUrl> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(localPath(folder))) {
        if (entry.path().filename().native().rfind('.', 0) != 0) {
            entries << fileUrl(entry.path());
        }
    }
    return entries;
}

std::int64_t fileSize(const QUrl& url, bool allowMissingSize, const SkipTest& skip) {
    if (skip && skip(url)) {
        return 0;
    }
    const struct stat status = statOrThrow(localPath(url));
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) {
        return status.st_size;
    }
    if (allowMissingSize) {
        return 0;
    }
    throw CommonError::unknown();
}

bool isDirectoryEntry(const QUrl& url) {
    struct stat status {};
    return ::lstat(localPath(url).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void addFileSizesRecursively(const QUrl& url, std::int64_t& total, bool allowMissingSize,
                             const SkipTest& skip) {
    // A failed read is handled as a file, whose size read then reports the failure.
    if (!isDirectoryEntry(url)) {
        total += fileSize(url, allowMissingSize, skip);
        return;
    }
    std::int64_t subtotal = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(localPath(url))) {
        addFileSizesRecursively(fileUrl(entry.path()), subtotal, allowMissingSize, skip);
    }
    total += subtotal;
}

bool isInMountedLocker(const QUrl& url) {
    const fs::path path = localPath(url).lexically_normal();
    for (const std::string& point : mountwatch::lockerMountPoints()) {
        if (isAtOrBelow(path, fs::path(point).lexically_normal())) {
            return true;
        }
    }
    return false;
}

}  // namespace cofferix
