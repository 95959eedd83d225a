/*
 * Searches folder trees for a name with a given extension and picks unused numbered names. Both
 * look at entries with symlink_status, so a link counts as itself and its target is not consulted.
 */
#include "lockers/records/LockerFolderRules.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <system_error>
#include <vector>

#include "VexoLogger/Logger.h"
#include "api/ResponseDecoding.h"
#include "common/files/PathExtension.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;

bool hasExtension(const fs::path& path, const QString& extention) {
    return pathExtension(QFile::decodeName(path.filename().c_str())) == extention;
}

}  // namespace

bool containsFile(const QString& extention, const QList<QUrl>& urls) {
    return containsFile(extention, urls, decodeLogger());
}

bool containsFile(const QString& extention, const QList<QUrl>& urls, vexo::Logger& logger) {
    for (const QUrl& url : urls) {
        // A trailing separator would leave an empty last component.
        const fs::path root(QFile::encodeName(QDir::cleanPath(url.toLocalFile())).toStdString());
        // An explicit stack instead of recursion, so a deep tree does not grow the call stack. It
        // starts with the root, whose own name is tested too.
        std::vector<fs::path> pending{root};
        while (!pending.empty()) {
            const fs::path current = std::move(pending.back());
            pending.pop_back();
            // The name is tested before the file system is asked, so a listed url with the
            // extension matches even when nothing exists there.
            if (hasExtension(current, extention)) {
                return true;
            }
            std::error_code error;
            const fs::file_status status = fs::symlink_status(current, error);
            if (error || status.type() != fs::file_type::directory) {
                continue;
            }
            fs::directory_iterator entries(current, error);
            // When a listing breaks off midway, the entries already pushed are still walked.
            for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
                pending.push_back(entries->path());
            }
            if (error) {
                logger.error("Failed to get directory content",
                             vexo::LogCall{.function = "containsFile(extention:urls:)"});
            }
        }
    }
    return false;
}

QUrl nextFreeFileURL(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    // Taken from the last component alone, so in "/a.b/c" the dot of the folder does not count.
    const QString extension = pathExtension(clean.mid(slash + 1));
    // "/d/b.txt" has 8 characters; less 3 for "txt" and 1 for the dot leaves the stem "/d/b". If
    // "/d/b.txt" and "/d/b 1.txt" exist, the result is "/d/b 2.txt".
    const QString stem =
        extension.isEmpty() ? clean : clean.left(clean.size() - extension.size() - 1);
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (qint64 number = 0;; ++number) {
        const QString candidate = number == 0
                                      ? stem + suffix
                                      : stem + QLatin1Char(' ') + QString::number(number) + suffix;
        std::error_code error;
        const fs::file_status status =
            fs::symlink_status(fs::path(QFile::encodeName(candidate).toStdString()), error);
        if (!fs::exists(status)) {
            return QUrl::fromLocalFile(candidate);
        }
    }
}

}  // namespace cofferix
