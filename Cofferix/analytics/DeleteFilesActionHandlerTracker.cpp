#include "analytics/DeleteFilesActionHandlerTracker.h"

#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"

namespace cofferix {

namespace {

void trackGroups(EventCategory category, EventAction action,
                 const std::vector<FilesGroup>& groups) {
    for (const FilesGroup& group : groups) {
        Tracker::trackEvent(TrackableEvent{category, action, group.category, group.totalSizeOfFiles,
                                           group.numberOfFiles, std::nullopt, std::nullopt});
    }
}

}  // namespace

std::shared_ptr<DeleteFilesActionHandlerTracker> DeleteFilesActionHandlerTracker::create(
    QList<QUrl> urls, std::shared_ptr<FilesGrouping> grouping) {
    return std::shared_ptr<DeleteFilesActionHandlerTracker>(
        new DeleteFilesActionHandlerTracker(std::move(urls), std::move(grouping)));
}

void DeleteFilesActionHandlerTracker::trackIntent(EventCategory category) {
    std::weak_ptr<DeleteFilesActionHandlerTracker> weak = weak_from_this();
    m_grouping->groupFilesByExtensions(m_urls, [weak, category](FilesGroupingResult result) {
        auto self = weak.lock();
        if (auto* error = std::get_if<FilesGroupingError>(&result)) {
            if (self) {
                self->m_error = *error;
            }
            Tracker::logger().error("Failed to group files by extensions");
            return;
        }
        auto& groups = std::get<std::vector<FilesGroup>>(result);
        trackGroups(category, EventAction::deleteFileIntent, groups);
        if (self) {
            self->m_groups = groups;
            if (self->m_onGroupsFetched) {
                self->m_onGroupsFetched(groups);
            }
        }
    });
}

void DeleteFilesActionHandlerTracker::trackSuccess(EventCategory) {
    if (m_groups) {
        trackGroups(EventCategory::fileManagement, EventAction::deleteFileSuccess, *m_groups);
        return;
    }
    if (m_error) {
        Tracker::logger().info("Failed to track deletion success due to group error");
        return;
    }
    std::weak_ptr<DeleteFilesActionHandlerTracker> weak = weak_from_this();
    m_onGroupsFetched = [weak](const std::vector<FilesGroup>& groups) {
        if (weak.lock()) {
            trackGroups(EventCategory::fileManagement, EventAction::deleteFileSuccess, groups);
        }
    };
}

}  // namespace cofferix
