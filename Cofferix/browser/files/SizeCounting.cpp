/*
 * Walks files and folders on global queues to add up their sizes or group them by extension, and
 * filters lists down to the visible entries. Both walks catch whatever is thrown, log it and carry
 * it as an exception_ptr to the main queue, where the completion runs if there is one. The filters
 * are synchronous and look at names only.
 */
#include "browser/files/SizeCounting.h"

#include "VexoLogger/Logger.h"
#include "browser/files/FilesGroups.h"
#include "core/ports/VisibleFilesPort.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"

namespace cofferix {

namespace {

// Descends into folders and adds one size per file. Hidden names are dropped only while a folder's
// contents are read, so a hidden file passed in directly is still grouped.
void groupInto(FilesGroups& groups, const QUrl& url) {
    if (isDirectoryEntry(url)) {
        for (const QUrl& child : contentsOfDirectoryWithoutHidden(url)) {
            groupInto(groups, child);
        }
        return;
    }
    const std::int64_t size = fileSize(url, false);
    const QString name = url.fileName();
    // The text after the last dot counts: "a.tar.gz" gives "gz", ".profile" gives "profile", and a
    // name without a dot gives an empty extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    groups.add(dot < 0 ? QString() : name.mid(dot + 1), size);
}

}  // namespace

void calculateSizeInBytes(
    const QList<QUrl>& urls, SkipTest shouldSkipUrl,
    std::function<void(std::optional<std::int64_t> total, std::exception_ptr error)> completion) {
    // The lambda is mutable so that the completion can be moved on to the main queue instead of
    // being copied.
    dispatch::globalQueue(dispatch::QoS::Background)
        .async([urls, shouldSkipUrl = std::move(shouldSkipUrl),
                completion = std::move(completion)]() mutable {
            std::optional<std::int64_t> result;
            std::exception_ptr error;
            try {
                std::int64_t total = 0;
                for (const QUrl& url : urls) {
                    addFileSizesRecursively(url, total, false, shouldSkipUrl);
                }
                // Set only after the whole walk, so a failure midway leaves no partial total.
                result = total;
            } catch (...) {
                error = std::current_exception();
                vexo::appLogger().error(
                    "Failed while counting size",
                    vexo::LogCall{.function =
                                      "calculateSizeInBytes(urls:shouldSkipUrl:completion:)"});
            }
            dispatch::main().async([result, error, completion = std::move(completion)] {
                if (completion) {
                    completion(result, error);
                }
            });
        });
}

void groupFilesByExtensions(
    const QList<QUrl>& urls,
    std::function<void(std::vector<FilesGroup> groups, std::exception_ptr error)> completion) {
    dispatch::globalQueue(dispatch::QoS::UserInitiated)
        .async([urls, completion = std::move(completion)]() mutable {
            FilesGroups groups;
            std::exception_ptr error;
            try {
                for (const QUrl& url : urls) {
                    groupInto(groups, url);
                }
            } catch (...) {
                error = std::current_exception();
                vexo::appLogger().error(
                    "Failed to group files by extension",
                    vexo::LogCall{.function = "groupFilesByExtensions(urls:completion:)"});
            }
            // The results are taken here on the worker queue, so the main queue receives a
            // finished list.
            dispatch::main().async(
                [results = groups.results(), error, completion = std::move(completion)] {
                    if (completion) {
                        completion(results, error);
                    }
                });
        });
}

// Only the last part of the path is tested; a visible name inside a hidden folder passes.
bool isVisibleFileUrl(const QUrl& url) {
    return SyncHiddenNamesFilter::isVisibleName(url.fileName());
}

QList<QUrl> filterVisibleFileUrls(const QList<QUrl>& urls) {
    QList<QUrl> visible;
    for (const QUrl& url : urls) {
        if (isVisibleFileUrl(url)) {
            visible << url;
        }
    }
    return visible;
}

}  // namespace cofferix
