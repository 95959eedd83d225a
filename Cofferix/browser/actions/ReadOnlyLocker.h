#pragma once

#include <QString>

namespace cofferix {

class FolderItemsStorageProtocol;
class Locker;

// The browser's one read-only test: the cached item of the locker's id (the first whose id
// equals it, ignoring case) names "readonly" among the user's access rights. An empty id or no
// item is not read-only. Safe from any thread, as the cache is.
bool isReadOnlyLocker(const FolderItemsStorageProtocol& folderItems, const QString& uuid);
// The same for a locker; none is not read-only.
bool isReadOnlyLocker(const Locker* locker, const FolderItemsStorageProtocol& folderItems);

}  // namespace cofferix
