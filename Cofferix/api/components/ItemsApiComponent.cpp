/*
 * Reads the folder items of one identity and picks from the decoded answer on the client. The
 * request has no field for an item id, so both getItem() forms fetch the list and search it, while
 * getItems() passes the list on. The two families differ in their record types and in the queue
 * the answer is delivered on.
 */
#include "api/components/ItemsApiComponent.h"

#include <algorithm>

#include "api/components/ComponentStreams.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/records/CofferixItems.h"
#include "api/records/NoShareCofferixItems.h"

namespace cofferix {

namespace {

// Returns a copy, so the result outlives the decoded answer. With duplicate ids the first match
// wins; with no match the throw inside map becomes the stream's error.
template <class Item>
Item firstWithId(const std::vector<Item>& items, const std::string& itemId) {
    const auto found = std::ranges::find_if(items, [&](const Item& i) { return i.id == itemId; });
    if (found == items.end()) {
        throw CommonError::noItems();
    }
    return *found;
}

}  // namespace

rx::Observable<api::LockerItem> ItemsApiComponent::getItem(bool withSecrets,
                                                           const std::string& identityId,
                                                           dispatch::Queue* queue,
                                                           const std::string& itemId) {
    auto body = requestBody(
        m_apiClient, [&] { return APIRequestIdentityItems::initItem(withSecrets, identityId); },
        queue);
    // itemId is captured by value because this step runs when the answer arrives, when the
    // caller's string may be gone.
    return decodedBody<api::CofferixItems>(body).map(
        [itemId](const api::CofferixItems& answer) { return firstWithId(answer.items, itemId); });
}

rx::Observable<std::vector<api::LockerItem>> ItemsApiComponent::getItems(
    const std::optional<std::string>& identityId, dispatch::Queue* queue) {
    // Only a missing identity fails here; an empty string counts as present and is sent. An answer
    // without items gives an empty list, not the noItems error of getItem().
    if (!identityId) {
        return failedStream<std::vector<api::LockerItem>>(CommonError::userNotFound());
    }
    auto body = requestBody(
        m_apiClient, [&] { return APIRequestIdentityItems::initFolder(*identityId); }, queue);
    return decodedBody<api::CofferixItems>(body).map(
        [](const api::CofferixItems& answer) { return answer.items; });
}

rx::Observable<api::NoShareLockerItem> NoShareItemsApiComponent::getItem(
    bool withSecrets, const std::string& identityId, const std::string& itemId) {
    // The move to the background queue comes before decoding and searching, which keeps that work
    // off the main queue.
    auto body = requestBodyInBackground(m_apiClient, [&] {
        return std::make_shared<const NoShareAPIRequestIdentityItems>(withSecrets, identityId);
    });
    return decodedBody<api::NoShareCofferixItems>(body).map(
        [itemId](const api::NoShareCofferixItems& answer) {
            return firstWithId(answer.items(), itemId);
        });
}

}  // namespace cofferix
