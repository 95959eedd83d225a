#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "cloudsync/state/LockerActivityModel.h"
#include "lockers/records/LockerType.h"

namespace cofferix {

class FolderItemsStorageProtocol;
class Locker;

enum class SidebarItemType { cloudLocker, localLocker, empty };

// One locker row of the left sidebar: a snapshot of the locker, rebuilt at every reload of the
// list. It does not own its locker.
struct LeftSidebarItemViewModel {
    QString title;
    std::weak_ptr<Locker> locker;
    LockerType lockerType = LockerType::local;
    SidebarItemType type = SidebarItemType::localLocker;
    bool isOwned = false;
    bool isInaccessible = false;
    bool isSelected = false;
    // The locker's activity model with the row's activity badge.
    LockerActivityViewModel lockerActivity;

    // The folder's name without its extension; owned when the user's stored item of the
    // locker's uuid (letter case aside) names the user an owner; none of them: not owned.
    static LeftSidebarItemViewModel make(const std::shared_ptr<Locker>& locker,
                                         const FolderItemsStorageProtocol* folderItems);

    // The image name of the row, first match: a cloud locker of a configuration older than v3,
    // an inaccessible one, a local one, any other.
    QString iconName() const;
    QImage icon() const;
};

}  // namespace cofferix
