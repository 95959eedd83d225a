/*
 * Turns the browser's selection, folder and locker into one call of the sidebar callback. The
 * branches run in order of precedence: a selection wins over everything, then comes the case of
 * nothing open, then the locker's root, and last the plain folder. Only the locker branch passes
 * on the locker and its share count.
 */
#include "browser/models/RightSidebarUpdateHandler.h"

#include "browser/files/FileUtilities.h"
#include "lockers/runtime/Locker.h"

namespace cofferix {

namespace {

FileViewModelPtr sidebarFolderModel(const QUrl& url) {
    return FileViewModel::make(url, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               FileViewModel::State::Case::onloaded);
}

}  // namespace

void RightSidebarUpdateHandler::updateRightSidebar(
    const std::vector<FileViewModelPtr>& selectedFiles, const std::optional<QUrl>& currentDir,
    const std::shared_ptr<Locker>& locker, std::optional<int> shareUsersCount) const {
    if (!updateSender.onRightSideUpdate) {
        return;
    }
    if (!selectedFiles.empty()) {
        // The disk is asked only about a single entry; two folders selected together count as
        // items.
        const bool oneFolder =
            selectedFiles.size() == 1 && isDirectoryEntry(selectedFiles.front()->url());
        updateSender.onRightSideUpdate(
            selectedFiles, oneFolder ? RightSidebarItemType::folder : RightSidebarItemType::items,
            nullptr, std::nullopt);
        return;
    }
    // Past this test at least one of the two is set, which makes the dereference of `currentDir`
    // in the last call valid.
    if (!currentDir && !locker) {
        updateSender.onRightSideUpdate({}, RightSidebarItemType::empty, nullptr, std::nullopt);
        return;
    }
    if (locker && (!currentDir || currentDir->toLocalFile() == locker->mountedPath())) {
        updateSender.onRightSideUpdate({sidebarFolderModel(locker->mountedURL())},
                                       RightSidebarItemType::locker, locker, shareUsersCount);
        return;
    }
    updateSender.onRightSideUpdate({sidebarFolderModel(*currentDir)}, RightSidebarItemType::folder,
                                   nullptr, std::nullopt);
}

}  // namespace cofferix
