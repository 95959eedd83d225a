#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/ApiRequestable.h"
#include "api/records/CofferixItems.h"
#include "api/records/LockerItem.h"
#include "storage/user/FolderItemsServiceProtocol.h"

namespace cofferix {

class DependencySet;
class ItemsApiComponent;
class PersistentStorage;

// The signed-in user's identity items, read from the identity-items listing. Every operation
// returns a cold stream: one request per subscription, its answer handled and delivered on
// `queue` (the request service's default queue when none). Keeps no state; safe from any thread.
class FolderItemsService final : public FolderItemsServiceProtocol {
public:
    FolderItemsService(std::shared_ptr<ItemsApiComponent> itemsAPI,
                       std::shared_ptr<PersistentStorage> storage);

    // Stores the service under its protocol; needs "ItemsApiComponentProtocol" in the set as an
    // ItemsApiComponent (a wiring fault stops the process otherwise).
    static void registerIn(DependencySet& set, std::shared_ptr<PersistentStorage> storage);

    // Folder and option items of the stored identity; userNotFound at once without one.
    rx::Observable<api::CofferixItems> fetchItems(bool withSecrets, bool withDeleted,
                                                  dispatch::Queue* queue) override;
    // The folder item `itemId` of the stored user; noItems when the listing lacks it,
    // failedToDecryptUserRecents at once without a stored user uuid.
    rx::Observable<api::LockerItem> fetchItem(bool withSecrets, dispatch::Queue* queue,
                                              const std::string& itemId);
    // Every folder item of the stored user, in the listing's order; failedToDecryptUserRecents
    // at once without a stored user uuid.
    rx::Observable<std::vector<api::LockerItem>> fetchFolderItems(dispatch::Queue* queue);

private:
    // The listing of `request`, decoded; a body that does not decode fails the stream.
    rx::Observable<api::CofferixItems> fetchIdentityItems(ApiRequest request,
                                                          dispatch::Queue* queue) const;
    std::optional<std::string> storedUserUuid() const;

    const std::shared_ptr<ItemsApiComponent> m_itemsAPI;
    const std::shared_ptr<PersistentStorage> m_storage;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, FolderItemsService);
