#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/records/CofferixItems.h"
#include "foundation/ServiceName.h"
#include "rx/Event.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

// The response of a fetch, or its error.
using FolderItemsResult = std::variant<api::CofferixItems, rx::Error>;
using FolderItemsCompletion = std::function<void(const FolderItemsResult&)>;

// The in-memory cache of the signed-in user's folder and option items. Every member is safe from
// any thread; readers see one stored response whole, never a mix of two.
class FolderItemsStorageProtocol {
public:
    virtual ~FolderItemsStorageProtocol() = default;

    // The items of the last stored response, in its order; empty before the first.
    virtual std::shared_ptr<const std::vector<api::LockerItem>> items() const = 0;
    // The ids of the elements of that response that did not decode: items that may still
    // exist, unlike those the response no longer lists.
    virtual std::shared_ptr<const std::vector<std::string>> undecodedItemIds() const = 0;
    // The user's root folder item: the first item of type "folder" whose item key names no
    // folder.
    virtual std::optional<api::LockerItem> folderItem() const = 0;
    // The first item whose id equals the locker's id, ignoring letter case.
    virtual std::optional<api::LockerItem> item(std::string_view lockerId) const = 0;

    // Fetches the items (secrets always, deleted ones when asked) and stores the response in
    // place of the cache, then calls the completion on the queue that delivered the response;
    // an error keeps the cache. Returns at once.
    virtual void fetchAndSaveToStorage(bool withDeletedItems, dispatch::Queue* dispatchQueue,
                                       FolderItemsCompletion completion) = 0;
    // Empties the cache at sign-out; responses of fetches started before are then not stored.
    virtual void emptyItems() = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, FolderItemsStorageProtocol);
