/*
 * Turns a fetch of folder items into a filtered API request for the stored user's identity, and
 * the response body into decoded items.
 */
#include "userstore/testing/ComponentFolderItemsService.h"

#include "api/components/ComponentStreams.h"
#include "api/components/IdentityItemsRequests.h"
#include "storage/user/CurrentUser.h"

namespace userstoretest {

rx::Observable<api::CofferixItems> ComponentFolderItemsService::fetchItems(bool withSecrets,
                                                                           bool withDeleted,
                                                                           dispatch::Queue* queue) {
    // The user is read when fetchItems is called, not at subscription. Without a user or an
    // identity the caller gets a failed stream and no request is built.
    const auto user = cofferix::currentUser(*m_storage);
    if (!user || !user->identity) {
        return cofferix::failedStream<api::CofferixItems>(cofferix::CommonError::userNotFound());
    }
    const std::string identityId = user->identity->id;
    return cofferix::decodedBody<api::CofferixItems>(cofferix::requestBody(
        m_apiClient,
        [=]() -> cofferix::ApiRequest {
            return cofferix::APIRequestIdentityItems::initFiltered(identityId, withDeleted,
                                                                   withSecrets);
        },
        queue));
}

}  // namespace userstoretest
