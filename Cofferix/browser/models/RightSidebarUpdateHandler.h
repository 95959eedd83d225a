#pragma once

#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "browser/models/CenterSceneUpdater.h"

namespace cofferix {

// Decides what the right sidebar shows: the selection, the open folder or the open locker.
// Main thread.
struct RightSidebarUpdateHandler {
    CenterSceneUpdater updateSender;

    // Sends exactly one onRightSideUpdate, synchronously. One selected entry is a folder when
    // the disk says so (links not followed), else an item. With nothing selected: the locker
    // when `currentDir` is none or its path text is the mount point's (another text for the same
    // folder, through a link, is a subfolder), else the folder; `empty` without either.
    void updateRightSidebar(const std::vector<FileViewModelPtr>& selectedFiles,
                            const std::optional<QUrl>& currentDir,
                            const std::shared_ptr<Locker>& locker,
                            std::optional<int> shareUsersCount) const;
};

}  // namespace cofferix
