/*
 * Each constructor only fills in method, path and body for the ComponentRequest base. Nothing is
 * checked here, so the caller must pass JSON that has been checked already.
 */
#include "api/components/ShareRequests.h"

namespace cofferix {

// The listing is a GET whose JSON goes in `params`; it sets no timestamp, unlike the two removals.
GetSharesRequest::GetSharesRequest(nlohmann::json params)
    : ComponentRequest(RequestFields{.method = RequestMethod::get,
                                     .path = "/v2/users/identities/items/shares",
                                     .params = std::move(params)}) {}

// The array travels in `paramsForItems`, apart from the object that `params` holds for the
// listing.
DeleteUserFromSharedLockerRequest::DeleteUserFromSharedLockerRequest(
    nlohmann::json items, std::optional<QString> authTimestamp)
    : ComponentRequest(RequestFields{.method = RequestMethod::delete_,
                                     .path = "/v2/users/identities/items/share",
                                     .paramsForItems = std::move(items),
                                     .authTimestamp = std::move(authTimestamp)}) {}

// Only the path differs from the removal above, so a mix-up of the two would still compile.
LeaveFromSharedLockerRequest::LeaveFromSharedLockerRequest(nlohmann::json items,
                                                           std::optional<QString> authTimestamp)
    : ComponentRequest(RequestFields{.method = RequestMethod::delete_,
                                     .path = "/v2/users/identities/items/share/all",
                                     .paramsForItems = std::move(items),
                                     .authTimestamp = std::move(authTimestamp)}) {}

}  // namespace cofferix
