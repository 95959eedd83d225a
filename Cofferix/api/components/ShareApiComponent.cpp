/*
 * Each method gives requestBodyInBackground a builder that checks or encodes the body and makes
 * the request. The resulting stream then goes through decodedBody for the listing, or through
 * emptyAnswer for the four calls whose answer carries no value. The component itself holds only
 * the API client.
 */
#include "api/components/ShareApiComponent.h"

#include "api/ApiRequests.h"
#include "api/components/ComponentRequest.h"
#include "api/components/ComponentStreams.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/ShareRequests.h"

namespace cofferix {

rx::Observable<std::vector<api::GetSharesResponseBody>> ShareApiComponent::getShares(
    const nlohmann::json& body) {
    // The builder borrows `body` by reference, as the builders below borrow their arguments, so it
    // must not be run after this method has returned.
    return decodedBody<std::vector<api::GetSharesResponseBody>>(requestBodyInBackground(
        m_apiClient,
        [&] { return std::make_shared<const GetSharesRequest>(checkedObject(body)); }));
}

rx::Observable<rx::Unit> ShareApiComponent::rejectShares(const nlohmann::json& body,
                                                         const std::optional<QString>& timestamp) {
    // The decline request is given a plain QString, so a missing timestamp becomes an empty one
    // here; the other signed calls pass the optional on unchanged.
    return emptyAnswer(requestBodyInBackground(m_apiClient, [&] {
        return std::make_shared<const ApiRequestShareDeclineItem>(checkedObject(body),
                                                                  timestamp.value_or(QString()));
    }));
}

rx::Observable<rx::Unit> ShareApiComponent::acceptShares(const api::ShareAcceptItemRequest& body,
                                                         const std::optional<QString>& timestamp) {
    // The body is a typed record and not JSON, hence encodedObject in place of checkedObject.
    return emptyAnswer(requestBodyInBackground(m_apiClient, [&] {
        return std::make_shared<const ApiRequestShareAcceptItem>(encodedObject(body), timestamp);
    }));
}

rx::Observable<rx::Unit> ShareApiComponent::removeUsersFromShare(
    const nlohmann::json& elements, const std::optional<QString>& timestamp) {
    // The removals send an array with one object per element, so a single object is not a valid
    // argument here.
    return emptyAnswer(requestBodyInBackground(m_apiClient, [&] {
        return std::make_shared<const DeleteUserFromSharedLockerRequest>(
            checkedObjectArray(elements), timestamp);
    }));
}

rx::Observable<rx::Unit> ShareApiComponent::leaveShares(const nlohmann::json& elements,
                                                        const std::optional<QString>& timestamp) {
    return emptyAnswer(requestBodyInBackground(m_apiClient, [&] {
        return std::make_shared<const LeaveFromSharedLockerRequest>(checkedObjectArray(elements),
                                                                    timestamp);
    }));
}

}  // namespace cofferix
