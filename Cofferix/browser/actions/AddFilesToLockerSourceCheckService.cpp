/*
 * Tests the URLs one by one and stops at the first that lies outside the mounted lockers.
 */
#include "browser/actions/AddFilesToLockerSourceCheckService.h"

#include <algorithm>

#include "browser/files/FileUtilities.h"

namespace cofferix {

bool AddFilesToLockerSourceCheckService::allFilesAreInLockers(const QList<QUrl>& urls) const {
    return std::ranges::all_of(urls, [](const QUrl& url) { return isInMountedLocker(url); });
}

}  // namespace cofferix
