/*
 * Turns a flat listing into file records and tells the kind of a single item on disk.
 * makeFileItems works in two passes: other entries become records at once, while folders wait
 * until the states of their contents are known. It uses the listing alone, whereas fileKind reads
 * the disk on each call.
 */
#include "browser/files/LockerFileRecords.h"

#include <QMimeDatabase>

#include <sys/stat.h>

#include <algorithm>

#include "browser/files/FileUtilities.h"

namespace cofferix {

namespace {

const QString kOffloaded = QStringLiteral("offloaded");
const QString kOnloaded = QStringLiteral("onloaded");
const QString kMixed = QStringLiteral("mixed");

// A state text read back: the four known texts as they are, any other as "onloaded".
QString readState(const QString& text) {
    static const QStringList known = {kOffloaded, QStringLiteral("syncing"),
                                      QStringLiteral("error"), kMixed};
    return known.contains(text) ? text : kOnloaded;
}

FileItem record(const ListedFile& entry, const QString& state) {
    FileItem item;
    item.id = entry.id.value_or(QString());
    item.name = entry.name;
    item.size = entry.size.value_or(0);
    item.type = entry.type;
    item.state = state;
    item.icon = entry.icon.value_or(QString());
    return item;
}

}  // namespace

std::vector<FileItem> makeFileItems(const std::vector<ListedFile>& listing) {
    std::vector<FileItem> result;
    // Points into the listing, which stays unchanged for the whole call.
    std::vector<const ListedFile*> folders;
    for (const ListedFile& entry : listing) {
        if (entry.name.isEmpty()) {
            continue;
        }
        if (entry.type == QLatin1String("directory")) {
            folders.push_back(&entry);
        } else {
            result.push_back(record(entry, entry.isOffloaded ? kOffloaded : kOnloaded));
        }
    }
    for (const ListedFile* folder : folders) {
        // A folder is written once, also when it has no id to recognise it by.
        const auto isListed = [&] {
            // The id counts only when the folder has one. The name is compared in either case, so
            // a file record of the same name also keeps the folder out.
            return std::any_of(result.begin(), result.end(), [&](const FileItem& item) {
                return (folder->id && item.id == *folder->id) || item.name == folder->name;
            });
        };
        // The closing slash keeps "docs2/a" out of "docs", while "docs/a/b" counts at any depth.
        const QString prefix = folder->name + QLatin1Char('/');
        // The states are copied first, because adding the folder's record below can move the
        // elements of result.
        std::vector<QString> childStates;
        for (const FileItem& item : result) {
            if (item.name.startsWith(prefix)) {
                childStates.push_back(item.state);
            }
        }
        std::optional<QString> aggregate;
        // With children offloaded, onloaded, onloaded, the first sets the aggregate, the second
        // differs and adds a "mixed" record, and the third finds the folder listed and ends the
        // loop.
        for (const QString& state : childStates) {
            if (isListed()) {
                break;
            }
            if (!aggregate) {
                aggregate = readState(state);
            } else if (state == kMixed || state != *aggregate) {
                result.push_back(record(*folder, kMixed));
            }
        }
        if (!isListed()) {
            result.push_back(record(*folder, aggregate.value_or(kOnloaded)));
        }
    }
    return result;
}

FileKind fileKind(const QUrl& url) {
    struct stat status {};
    if (::lstat(localPath(url).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return {true, std::nullopt};
    }
    const QMimeDatabase database;
    // After a failed lstat the status is still zeroed and does not read as a link, so the lookup
    // by file is used.
    const QMimeType type = S_ISLNK(status.st_mode)
                               ? database.mimeTypeForName(QStringLiteral("inode/symlink"))
                               : database.mimeTypeForFile(url.toLocalFile());
    if (!type.isValid() || type.isDefault() || type.comment().isEmpty()) {
        return {false, std::nullopt};
    }
    return {false, type.comment()};
}

}  // namespace cofferix
