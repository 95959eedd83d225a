/*
 * Looks the locker's id up in the cached folder items on each call and keeps nothing, so a changed
 * item shows in the next answer.
 */
#include "browser/actions/ReadOnlyLocker.h"

#include "lockers/runtime/Locker.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

bool isReadOnlyLocker(const FolderItemsStorageProtocol& folderItems, const QString& uuid) {
    if (uuid.isEmpty()) {
        return false;
    }
    const std::optional<api::LockerItem> item = folderItems.item(uuid.toStdString());
    return item && item->isReadOnly();
}

bool isReadOnlyLocker(const Locker* locker, const FolderItemsStorageProtocol& folderItems) {
    return locker && isReadOnlyLocker(folderItems, locker->uuid());
}

}  // namespace cofferix
