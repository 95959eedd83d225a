#pragma once

#include <QList>
#include <QUrl>
#include <optional>

#include "common/analytics/EventAction.h"
#include "common/analytics/EventLabels.h"

namespace cofferix {

class FilesGrouping;

// Reports the sizes of files added to a locker, one event per category of files. GUI thread.
class FileSizeTracker {
public:
    // Without a category the action's own serves; without a source no cd2 is sent.
    static void track(FilesGrouping& grouping, std::optional<EventCategory> category,
                      EventAction action, const QList<QUrl>& urls,
                      std::optional<AddFilesSource> source);
};

}  // namespace cofferix
