#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/models/FileViewModel.h"
#include "browser/models/RightSidebarItemType.h"

namespace cofferix {

class Locker;

// The callbacks through which the main view controller and the right-sidebar update handler
// report to the centre scene. Each may be empty; the scene's hold it weakly.
struct CenterSceneUpdater {
    using RightSideUpdate =
        std::function<void(std::vector<FileViewModelPtr> files, RightSidebarItemType type,
                           std::shared_ptr<Locker> locker, std::optional<int> shareUsersCount)>;

    RightSideUpdate onRightSideUpdate;
    std::function<void(const QUrl&)> onCurrentDirChange;
    std::function<void()> onSearchReload;
    std::function<void()> onToolbarRefresh;
    std::function<void(const QList<QUrl>&)> onFilesDelete;
};

}  // namespace cofferix
