/*
 * Turns path strings into file URLs, hands them to the browser's removal and reduces its result to
 * an optional error text, absent on success.
 */
#include "browser/files/BrowserItemRemoval.h"

#include <QFile>

#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"

namespace cofferix {

void BrowserItemRemoval::removeItemsInBackground(
    QStringList paths, std::function<void(std::optional<QString>)> completion) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        // encodeName gives the bytes Qt uses for file names on the platform, which the filesystem
        // path then takes over unchanged.
        urls << fileUrl(std::filesystem::path(QFile::encodeName(path).toStdString()));
    }
    cofferix::removeItemsInBackground(
        urls, nullptr, [completion = std::move(completion)](const FileOperationResult& result) {
            if (completion) {
                completion(result.succeeded() ? std::nullopt
                                              : std::optional<QString>(errorDescription(result.error)));
            }
        });
}

}  // namespace cofferix
