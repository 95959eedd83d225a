/*
 * Turns the stored user into a request for the identity-items listing and narrows the decoded
 * answer to what the caller asked for. Each fetch looks the user up first and, when the lookup
 * fails, returns a failed stream instead of throwing, so callers handle errors in one place. All
 * requests then pass through fetchIdentityItems, which sends and decodes them.
 */
#include "identity/items/FolderItemsService.h"

#include <QtGlobal>
#include <algorithm>

#include "api/components/ComponentStreams.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/ItemsApiComponent.h"
#include "foundation/DependencySet.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

FolderItemsService::FolderItemsService(std::shared_ptr<ItemsApiComponent> itemsAPI,
                                       std::shared_ptr<PersistentStorage> storage)
    : m_itemsAPI(std::move(itemsAPI)), m_storage(std::move(storage)) {}

void FolderItemsService::registerIn(DependencySet& set,
                                    std::shared_ptr<PersistentStorage> storage) {
    // The concrete component is needed because fetchIdentityItems calls its apiClient(). The cast
    // gives null both for a missing registration and for another implementation of the protocol,
    // so both end in the qFatal below.
    auto itemsAPI =
        std::dynamic_pointer_cast<ItemsApiComponent>(set.resolve<ItemsApiComponentProtocol>());
    if (!itemsAPI) {
        qFatal("No dependency registered for \"ItemsApiComponentProtocol\"");
    }
    // One instance is stored under both types, so users of the class and of the protocol share it.
    auto service = std::make_shared<FolderItemsService>(std::move(itemsAPI), std::move(storage));
    set.store<FolderItemsService>(service);
    set.store<FolderItemsServiceProtocol>(service);
}

rx::Observable<api::CofferixItems> FolderItemsService::fetchItems(bool withSecrets,
                                                                  bool withDeleted,
                                                                  dispatch::Queue* queue) {
    // Read when the method is called, not on subscription: a stream kept across a change of user
    // still asks for the earlier identity.
    const auto user = currentUser(*m_storage);
    if (!user || !user->identity) {
        return failedStream<api::CofferixItems>(CommonError::userNotFound());
    }
    return fetchIdentityItems(
        APIRequestIdentityItems::initFiltered(user->identity->id, withDeleted, withSecrets), queue);
}

rx::Observable<api::LockerItem> FolderItemsService::fetchItem(bool withSecrets,
                                                              dispatch::Queue* queue,
                                                              const std::string& itemId) {
    const auto uuid = storedUserUuid();
    if (!uuid) {
        return failedStream<api::LockerItem>(CommonError::failedToDecryptUserRecents());
    }
    // The request carries the user's uuid but not `itemId`, so the item is picked out of the
    // answer here. The id is captured by value because the lambda runs after this call has
    // returned, when the caller's string may be gone.
    return fetchIdentityItems(APIRequestIdentityItems::initItem(withSecrets, *uuid), queue)
        .map([itemId](const api::CofferixItems& response) {
            const auto found = std::ranges::find(response.items, itemId, &api::LockerItem::id);
            if (found == response.items.end()) {
                throw CommonError::noItems();
            }
            return *found;
        });
}

rx::Observable<std::vector<api::LockerItem>> FolderItemsService::fetchFolderItems(
    dispatch::Queue* queue) {
    const auto uuid = storedUserUuid();
    if (!uuid) {
        return failedStream<std::vector<api::LockerItem>>(
            CommonError::failedToDecryptUserRecents());
    }
    return fetchIdentityItems(APIRequestIdentityItems::initFolder(*uuid), queue)
        .map([](const api::CofferixItems& response) { return response.items; });
}

rx::Observable<api::CofferixItems> FolderItemsService::fetchIdentityItems(
    ApiRequest request, dispatch::Queue* queue) const {
    // The lambda owns its copy of the request and hands out a fresh one each time it is called, so
    // a further subscription can send it again.
    return decodedBody<api::CofferixItems>(requestBody(
        m_itemsAPI->apiClient(), [request]() { return request; }, queue));
}

std::optional<std::string> FolderItemsService::storedUserUuid() const {
    const auto user = currentUser(*m_storage);
    if (!user) {
        return std::nullopt;
    }
    return user->uuid;
}

}  // namespace cofferix
