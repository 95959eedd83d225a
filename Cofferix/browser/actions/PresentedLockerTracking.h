#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "common/analytics/EventAction.h"
#include "common/analytics/EventLabels.h"

namespace cofferix {

class FilesGrouping;
class Locker;

// Tracks the sizes of `urls` under the presented locker's category (cloud or local file
// management); nothing without a grouping or a presented locker. GUI thread.
void trackForPresentedLocker(FilesGrouping* grouping,
                             const std::function<std::shared_ptr<Locker>()>& presentedLocker,
                             EventAction action, const QList<QUrl>& urls,
                             std::optional<AddFilesSource> source);

}  // namespace cofferix
