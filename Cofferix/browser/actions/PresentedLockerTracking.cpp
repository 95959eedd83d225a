/*
 * Reports files under a category picked from the type of the locker presented at the moment of the
 * call. The locker is asked for only when there is a grouping, and a null answer ends the call.
 * Cloud lockers have their own category; the other types share one.
 */
#include "browser/actions/PresentedLockerTracking.h"

#include "analytics/FileSizeTracker.h"
#include "lockers/runtime/Locker.h"

namespace cofferix {

void trackForPresentedLocker(FilesGrouping* grouping,
                             const std::function<std::shared_ptr<Locker>()>& presentedLocker,
                             EventAction action, const QList<QUrl>& urls,
                             std::optional<AddFilesSource> source) {
    if (!grouping || !presentedLocker) {
        return;
    }
    if (const std::shared_ptr<Locker> locker = presentedLocker()) {
        FileSizeTracker::track(*grouping,
                               locker->type() == LockerType::cloud
                                   ? EventCategory::cloudFileManagement
                                   : EventCategory::fileManagement,
                               action, urls, source);
    }
}

}  // namespace cofferix
