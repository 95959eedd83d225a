/*
 * Serves the organisation's root folder item from the folder items storage. Registration needs
 * that storage in the set already and must itself run before `registerIdentitySetup`, which stops
 * the process when the port is missing.
 */
#include "core/identity/RootFolderServicePort.h"

#include <QtGlobal>

#include "foundation/DependencySet.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

std::optional<api::LockerItem> FolderItemsRootFolder::rootFolderItem() const {
    return m_folderItems->folderItem();
}

void registerRootFolderService(DependencySet& set) {
    auto folderItems = set.resolve<FolderItemsStorageProtocol>();
    if (!folderItems) {
        qFatal("No dependency registered for \"FolderItemsStorageProtocol\"");
    }
    set.store<RootFolderServicePort>(
        std::make_shared<FolderItemsRootFolder>(std::move(folderItems)));
}

}  // namespace cofferix
