#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/files/UndoManager.h"
#include "browser/models/RefreshableItem.h"

namespace cofferix {

class Locker;

// One rename: the item's current location and the wanted one beside it. The view that refuses a
// name with forbidden characters runs `actionIfInvalidCharacters`; the handler only carries it.
struct RenameEntry {
    QUrl oldURL;
    QUrl newURL;
    std::function<void()> actionIfInvalidCharacters;
};

class RenameFileHandlerParams;
// Shared by reference between the view that asks and the undo steps of the rename.
using RenameFileHandlerParamsPtr = std::shared_ptr<const RenameFileHandlerParams>;

// The request to rename one file, from the grid, list and search views to the rename handler.
class RenameFileHandlerParams {
public:
    RenameFileHandlerParams(RenameEntry urls, std::shared_ptr<Locker> locker, bool isOffloaded,
                            UndoManager* undoManager, std::optional<QString> fileId);

    static RenameFileHandlerParamsPtr make(RenameEntry urls, std::shared_ptr<Locker> locker,
                                           bool isOffloaded, UndoManager* undoManager,
                                           std::optional<QString> fileId);

    // The same request with old and new swapped.
    RenameFileHandlerParamsPtr reversed() const;

    const RenameEntry urls;
    const std::shared_ptr<Locker> locker;
    const bool isOffloaded;
    // The scene's undo history; none once it is gone.
    const QPointer<UndoManager> undoManager;
    const std::optional<QString> fileId;
};

// The last rename a data source knows of, so that its refresh finds the item under its new URL.
struct RenameOperation {
    std::optional<RenameEntry> urls;
    bool success = false;

    // Nothing after a failed rename; else the first item at the old location moves to the new
    // URL (the items are shared, so the caller's change too). Main thread.
    std::vector<std::shared_ptr<RefreshableItem>> updateRefreshableItems(
        std::vector<std::shared_ptr<RefreshableItem>> items) const;
};

// Files on the application's own pasteboard, and the argument of the paste callbacks. The
// locker is held weakly: a copied item never keeps a forgotten locker alive after a lock.
struct PasteboardItem {
    QList<QUrl> urls;
    std::weak_ptr<Locker> locker;
};

}  // namespace cofferix
