#include "analytics/FileSizeTracker.h"

#include "VexoLogger/Logger.h"
#include "analytics/FilesGrouping.h"
#include "analytics/Tracker.h"

namespace cofferix {

void FileSizeTracker::track(FilesGrouping& grouping, std::optional<EventCategory> category,
                            EventAction action, const QList<QUrl>& urls,
                            std::optional<AddFilesSource> source) {
    const EventCategory reported = category.value_or(cofferix::category(action));
    const std::optional<QString> cd2 =
        source ? std::optional<QString>(rawValue(*source)) : std::nullopt;
    grouping.groupFilesByExtensions(urls, [reported, action, cd2](FilesGroupingResult result) {
        if (const auto* error = std::get_if<FilesGroupingError>(&result)) {
            Tracker::logger().error(
                error->localizedDescription.toStdString(),
                vexo::LogCall{.function = "track(category:action:urls:source:)"});
            return;
        }
        for (const FilesGroup& group : std::get<std::vector<FilesGroup>>(result)) {
            Tracker::trackEvent(TrackableEvent{reported, action, group.category,
                                               group.totalSizeOfFiles, group.numberOfFiles, cd2,
                                               std::nullopt});
        }
    });
}

}  // namespace cofferix
