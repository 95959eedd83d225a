#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analytics/FilesGrouping.h"
#include "common/analytics/EventCategory.h"

namespace cofferix {

// The intent and success events of one deletion, one per category of the deleted files, from
// one grouping. GUI thread; the grouping's callbacks hold the tracker weakly.
class DeleteFilesActionHandlerTracker
    : public std::enable_shared_from_this<DeleteFilesActionHandlerTracker> {
public:
    static std::shared_ptr<DeleteFilesActionHandlerTracker> create(
        QList<QUrl> urls, std::shared_ptr<FilesGrouping> grouping);

    // Groups the files; each group's intent event goes out even when the tracker has gone.
    void trackIntent(EventCategory category);
    // The success events, always under fileManagement: at once once grouped, when the groups
    // arrive while the grouping runs, never after it failed.
    void trackSuccess(EventCategory category);

    const std::optional<std::vector<FilesGroup>>& groups() const { return m_groups; }
    const std::optional<FilesGroupingError>& error() const { return m_error; }

private:
    DeleteFilesActionHandlerTracker(QList<QUrl> urls, std::shared_ptr<FilesGrouping> grouping)
        : m_urls(std::move(urls)), m_grouping(std::move(grouping)) {}

    QList<QUrl> m_urls;
    std::shared_ptr<FilesGrouping> m_grouping;
    std::optional<FilesGroupingError> m_error;
    std::optional<std::vector<FilesGroup>> m_groups;
    std::function<void(const std::vector<FilesGroup>&)> m_onGroupsFetched;
};

}  // namespace cofferix
