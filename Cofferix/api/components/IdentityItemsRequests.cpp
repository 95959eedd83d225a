/*
 * Builds the requests of the identity items endpoint and its sharing paths. The static factories
 * go through make(), which fixes the path; fetches put their content in params, while create and
 * update put theirs in paramsForItems. Arrays of records are checked during building, so a bad one
 * throws before a request object exists, whereas fetch parameters are stored as given.
 */
#include "api/components/IdentityItemsRequests.h"

namespace cofferix {

namespace {

// Shared by initItem() and NoShareAPIRequestIdentityItems, so a change here reaches both. Without
// secrets the key is left out rather than sent as false: identity "a" gives {"identity_id": "a",
// "type": ["folder"], "with_deleted": false}.
nlohmann::json itemParams(bool withSecrets, const std::string& identityId) {
    nlohmann::json params{{"identity_id", identityId},
                          {"type", nlohmann::json::array({"folder"})},
                          {"with_deleted", false}};
    if (withSecrets) {
        params["with_secrets"] = true;
    }
    return params;
}

// Callers fill one of params and items and pass std::nullopt for the other, so a request from here
// has either query parameters or an item array.
APIRequestIdentityItems::Pointer make(RequestMethod method, std::optional<nlohmann::json> params,
                                      std::optional<nlohmann::json> items) {
    return std::make_shared<const APIRequestIdentityItems>(
        RequestFields{.method = method,
                      .path = kIdentityItemsPath,
                      .params = std::move(params),
                      .paramsForItems = std::move(items)});
}

}  // namespace

// Says nothing about deleted items or secrets, which leaves both to the service. The explicit
// json::array keeps the type a list even with one value: "option" is sent as ["option"].
APIRequestIdentityItems::Pointer APIRequestIdentityItems::initType(const std::string& identityId,
                                                                   const std::string& type) {
    return make(
        RequestMethod::get,
        nlohmann::json{{"identity_id", identityId}, {"type", nlohmann::json::array({type})}},
        std::nullopt);
}

APIRequestIdentityItems::Pointer APIRequestIdentityItems::initFolder(
    const std::string& identityId) {
    return initType(identityId, "folder");
}

APIRequestIdentityItems::Pointer APIRequestIdentityItems::initOption(
    const std::string& identityId) {
    return initType(identityId, "option");
}

APIRequestIdentityItems::Pointer APIRequestIdentityItems::initItem(bool withSecrets,
                                                                   const std::string& identityId) {
    return make(RequestMethod::get, itemParams(withSecrets, identityId), std::nullopt);
}

// Unlike initItem(), writes "with_secrets" in both cases, so false is sent explicitly.
APIRequestIdentityItems::Pointer APIRequestIdentityItems::initFiltered(
    const std::string& identityId, bool withDeleted, bool withSecrets) {
    return make(RequestMethod::get,
                nlohmann::json{{"identity_id", identityId},
                               {"type", nlohmann::json::array({"folder", "option"})},
                               {"with_deleted", withDeleted},
                               {"with_secrets", withSecrets}},
                std::nullopt);
}

// The array check accepts an empty list, so a caller with nothing to update has to decide for
// itself whether to send the request.
APIRequestIdentityItems::Pointer APIRequestIdentityItems::initUpdating(
    const std::vector<api::LockerUpdatingItem>& items) {
    return make(RequestMethod::put, std::nullopt, encodedObjectArray(items));
}

// Shares its path with initUpdating(); the method, POST instead of PUT, is what tells a creation
// from an update.
APIRequestIdentityItems::Pointer APIRequestIdentityItems::initCreating(
    const std::vector<api::LockerItem>& items) {
    return make(RequestMethod::post, std::nullopt, encodedObjectArray(items));
}

NoShareAPIRequestIdentityItems::NoShareAPIRequestIdentityItems(bool withSecrets,
                                                               const std::string& identityId)
    : ComponentRequest(RequestFields{.method = RequestMethod::get,
                                     .path = kIdentityItemsPath,
                                     .params = itemParams(withSecrets, identityId)}) {}

// The record is wrapped first and checked after, so the element test does the refusing: {"id":
// "x"} becomes [{"id": "x"}], while a bare "x" or null throws. As the throw comes from the
// constructor, build this inside the function given to requestBody() if the error should arrive
// through the stream.
ApiRequestBuilderShareItem::ApiRequestBuilderShareItem(const nlohmann::json& shareItem)
    : ComponentRequest(RequestFields{
          .method = RequestMethod::post,
          .path = "/v2/users/identities/items/share",
          .paramsForItems = checkedObjectArray(nlohmann::json::array({shareItem}))}) {}

// The params are moved in without a check, so they must be an encoded object already. An unset
// timestamp stays unset, and authActionSignature() answers std::nullopt.
ApiRequestShareAcceptItem::ApiRequestShareAcceptItem(nlohmann::json params,
                                                     std::optional<QString> authTimestamp)
    : ComponentRequest(RequestFields{.method = RequestMethod::post,
                                     .path = "/v2/users/identities/items/shares/accept",
                                     .params = std::move(params),
                                     .authTimestamp = std::move(authTimestamp)}) {}

}  // namespace cofferix
