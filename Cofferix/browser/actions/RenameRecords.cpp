/*
 * Builds immutable rename requests and carries a finished rename over to the items a data source
 * already holds. A request is shared as a pointer to const, so reversing one makes a second
 * request and leaves the first as it was. Updating items works apart from the requests, on the
 * outcome and locations stored in the operation itself.
 */
#include "browser/actions/RenameRecords.h"

#include "common/files/FileLocation.h"

namespace cofferix {

RenameFileHandlerParams::RenameFileHandlerParams(RenameEntry urls, std::shared_ptr<Locker> locker,
                                                 bool isOffloaded, UndoManager* undoManager,
                                                 std::optional<QString> fileId)
    : urls(std::move(urls)),
      locker(std::move(locker)),
      isOffloaded(isOffloaded),
      undoManager(undoManager),
      fileId(std::move(fileId)) {}

RenameFileHandlerParamsPtr RenameFileHandlerParams::make(RenameEntry urls,
                                                         std::shared_ptr<Locker> locker,
                                                         bool isOffloaded, UndoManager* undoManager,
                                                         std::optional<QString> fileId) {
    return std::make_shared<const RenameFileHandlerParams>(
        std::move(urls), std::move(locker), isOffloaded, undoManager, std::move(fileId));
}

RenameFileHandlerParamsPtr RenameFileHandlerParams::reversed() const {
    // The undo manager is read from a QPointer, so a request reversed after the manager is gone
    // carries null instead of a dangling pointer.
    return make(RenameEntry{urls.newURL, urls.oldURL, urls.actionIfInvalidCharacters}, locker,
                isOffloaded, undoManager.data(), fileId);
}

std::vector<std::shared_ptr<RefreshableItem>> RenameOperation::updateRefreshableItems(
    std::vector<std::shared_ptr<RefreshableItem>> items) const {
    if (!success) {
        return {};
    }
    if (!urls) {
        return items;
    }
    for (const std::shared_ptr<RefreshableItem>& item : items) {
        // Null entries are skipped, and a second item at the same location keeps its old URL
        // because the loop stops at the first match.
        if (item && isSameLocation(item->url, urls->oldURL)) {
            item->url = urls->newURL;
            break;
        }
    }
    return items;
}

}  // namespace cofferix
