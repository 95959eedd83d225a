/*
 * Takes a snapshot of a locker for its sidebar row and picks the row's icon from it. make() copies
 * what the row shows and keeps only a weak reference, which iconName() locks again to read the
 * configuration version at that moment.
 */
#include "browser/models/LeftSidebarItemViewModel.h"

#include "browser/resources/BrowserResources.h"
#include "common/files/PathExtension.h"
#include "lockers/runtime/Locker.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

// `locker` must not be null; `folderItems` may be, and the row then stays not owned. isSelected
// keeps its default for the caller to set.
LeftSidebarItemViewModel LeftSidebarItemViewModel::make(
    const std::shared_ptr<Locker>& locker, const FolderItemsStorageProtocol* folderItems) {
    LeftSidebarItemViewModel row;
    row.title = deletingPathExtension(locker->containerURL().fileName());
    row.locker = locker;
    row.lockerType = locker->type();
    row.type = locker->type() == LockerType::cloud ? SidebarItemType::cloudLocker
                                                   : SidebarItemType::localLocker;
    if (folderItems) {
        const auto item = folderItems->item(locker->uuid().toStdString());
        row.isOwned = item && item->isOwner();
    }
    row.isInaccessible = locker->isAccessRemoved();
    row.lockerActivity = LockerActivityViewModel{
        locker->activity(), QStringLiteral("lockers-migration-leftsidebar-locker-warning-icon")};
    return row;
}

QString LeftSidebarItemViewModel::iconName() const {
    const auto held = locker.lock();
    // Tested first, so an outdated locker that is also inaccessible shows the outdated icon. Once
    // the locker is gone this test is skipped and the copied fields decide.
    if (lockerType != LockerType::local && held && held->configVersion() < ConfigVersion::v3) {
        return QStringLiteral("lockers-migration-leftsidebar-locker-outdated-icon");
    }
    if (isInaccessible) {
        return QStringLiteral("list_cloud_inactive");
    }
    return lockerType == LockerType::local ? QStringLiteral("list_local")
                                           : QStringLiteral("list_cloud");
}

QImage LeftSidebarItemViewModel::icon() const {
    return browserImage(iconName());
}

}  // namespace cofferix
