#pragma once

#include <QList>
#include <QUrl>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "analytics/FilesGrouping.h"
#include "browser/files/FileUtilities.h"

namespace cofferix {

// Adds up the sizes below `urls` (hidden items included, links never followed; `shouldSkipUrl`
// asked for files only) on the background global queue. The completion runs once on the main
// queue with the total, or with the first failure and no total.
void calculateSizeInBytes(
    const QList<QUrl>& urls, SkipTest shouldSkipUrl,
    std::function<void(std::optional<std::int64_t> total, std::exception_ptr error)> completion);

// Groups every file below `urls` (hidden ones inside folders left out) by the category of its
// extension, on the user-initiated global queue. The completion runs once on the main queue with
// the groups, and after a failure the groups made before it and the failure.
void groupFilesByExtensions(
    const QList<QUrl>& urls,
    std::function<void(std::vector<FilesGroup> groups, std::exception_ptr error)> completion);

// Whether the user sees the entry: the sync's and the desktop's own names are hidden.
bool isVisibleFileUrl(const QUrl& url);
QList<QUrl> filterVisibleFileUrls(const QList<QUrl>& urls);

}  // namespace cofferix
