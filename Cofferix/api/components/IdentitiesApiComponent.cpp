/*
 * Requests the trust keys for a list of addresses and decodes the answer into records.
 */
#include "api/components/IdentitiesApiComponent.h"

#include "api/components/ComponentRequest.h"
#include "api/components/ComponentStreams.h"
#include "api/components/UserRequests.h"

namespace cofferix {

rx::Observable<std::vector<api::IdentitiesTrustKeysResponse>>
IdentitiesApiComponent::fetchTrustKeys(const std::vector<std::string>& emails,
                                       dispatch::Queue* queue) {
    return decodedBody<std::vector<api::IdentitiesTrustKeysResponse>>(requestBody(
        m_apiClient,
        [&] {
            auto request = std::make_shared<const APIRequestFetchIdentityTrust>(emails);
            // Called only for its exception: an address that isn't valid UTF-8 fails the stream
            // here, before anything is sent. The dereference relies on the record having its
            // params set.
            checkedObject(*request->params());
            return request;
        },
        queue));
}

}  // namespace cofferix
