#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace cofferix {

class UndoManager;

// The one result of the background operations: success with its URLs, or the failure's error
// (as thrown: CommonError, std::filesystem::filesystem_error) with its URLs.
struct FileOperationResult {
    std::exception_ptr error;
    QList<QUrl> urls;

    bool succeeded() const { return !error; }
    static FileOperationResult success(QList<QUrl> urls) { return {nullptr, std::move(urls)}; }
    static FileOperationResult failure(std::exception_ptr error, QList<QUrl> urls) {
        return {std::move(error), std::move(urls)};
    }
};

// The text of a failure for the ports that carry text: CommonError's description, else the
// exception's own.
QString errorDescription(const std::exception_ptr& error);

using FileOperationCompletion = std::function<void(const FileOperationResult&)>;

// The user's Documents folder; none when the system names none.
std::optional<QUrl> getDocumentsDirectoryURL();

// The first free "<name> <n>[.<extension>]" beside `url`, n from 1 (never the plain name); only
// the last extension splits off, a folder has none. Taken is anything lstat finds, a dangling
// link too.
QUrl uniqueCopyURL(const QUrl& url);

// The background operations: the work is one item on the user-initiated global queue, the
// completion runs once on the main queue.

// A move that never replaces an existing item (fileAlreadyExists); across file systems a copy
// and, only when it succeeded whole, the removal of the source. The list holds the source.
void moveItemsInBackground(const QUrl& source, const QUrl& destination,
                           FileOperationCompletion completion);

// Makes the missing parents and the folder itself; fileAlreadyExists when the folder exists.
// The list holds the folder's URL.
void createDirectoryInBackground(const QString& path, FileOperationCompletion completion);

// Copies each source into `destinationFolder` in order, the nine invalid characters of its name
// written as "_", at a free name when `useFreeNames`. A target that exists fails that source
// with fileAlreadyExists; the other sources go on. `onProgress` receives the bytes copied in the
// whole job so far. Success lists the copied sources; failure the last error and the failed ones.
void copyItemsInBackground(const QList<QUrl>& sources, const QUrl& destinationFolder,
                           std::function<void(double)> onProgress,
                           std::function<bool()> shouldCancel, bool useFreeNames,
                           FileOperationCompletion completion);

// Removes each URL for good (a link, never its target; nothing goes to a trash). `undoManager`,
// when given, is cleared first, on the calling thread. Success lists the removed URLs; failure
// the last error and only the URLs that were not removed.
void removeItemsInBackground(const QList<QUrl>& urls, UndoManager* undoManager,
                             FileOperationCompletion completion);

}  // namespace cofferix
