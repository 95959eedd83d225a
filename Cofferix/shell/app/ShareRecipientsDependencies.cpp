/*
 * Builds the no-share services as a chain and stores each under its protocol key. The API service
 * must already be in the set, since it is looked up before anything is stored.
 */
#include "shell/app/ShareRecipientsDependencies.h"

#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/ItemsApiComponent.h"
#include "foundation/DependencySet.h"
#include "sharing/services/NoShareUserListService.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

void ShareRecipientsDependencies::resolve(DependencySet& set) {
    const auto itemsAPI =
        std::make_shared<NoShareItemsApiComponent>(set.require<APIServiceProtocol>());
    set.store<NoShareItemsApiComponentProtocol>(itemsAPI);
    // The folder items service gets the same component instance that was just stored, so both
    // share one object.
    const auto folderItems =
        std::make_shared<NoShareFolderItemsService>(itemsAPI, PersistentStorage::shared());
    set.store<NoShareFolderItemsServiceProtocol>(folderItems);
    set.store<NoShareUserListServiceProtocol>(
        std::make_shared<NoShareUserListService>(folderItems));
}

}  // namespace cofferix
