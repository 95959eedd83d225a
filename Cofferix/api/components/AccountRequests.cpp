/*
 * Builds the account and organisation requests as immutable records: each constructor fills a
 * RequestFields and hands it to ComponentRequest, whose accessors answer from it. Members left out
 * keep the struct's defaults, so the count request has no params at all rather than an empty
 * object.
 */
#include "api/components/AccountRequests.h"

namespace cofferix {

APIRequestBuilderAuthentication::APIRequestBuilderAuthentication(const std::string& attempt,
                                                                 const std::string& verifier,
                                                                 const std::string& exchangeToken)
    : ComponentRequest(RequestFields{
          .method = RequestMethod::get,
          .path = "/v1/users/oauth/token",
          .params = nlohmann::json{
              {"attempt", attempt}, {"verifier", verifier}, {"exchange_token", exchangeToken}}}) {}

// Uses the inherited RequestFields constructor, because the one taking a limit is tied to the list
// path.
std::shared_ptr<const ApiRequestBuilderGetContainerGuids>
ApiRequestBuilderGetContainerGuids::count() {
    return std::make_shared<const ApiRequestBuilderGetContainerGuids>(
        RequestFields{.method = RequestMethod::get, .path = "/v1/users/containers/count"});
}

// The limit travels as text and the offset is fixed: 50 gives "limit": "50" and "offset": "0", so
// a caller gets entries from the start of the list only.
ApiRequestBuilderGetContainerGuids::ApiRequestBuilderGetContainerGuids(std::int64_t limit)
    : ComponentRequest(RequestFields{
          .method = RequestMethod::get,
          .path = "/v1/users/containers",
          .params = nlohmann::json{{"limit", std::to_string(limit)}, {"offset", "0"}}}) {}

APIRequestEcpUsersValidate::APIRequestEcpUsersValidate(nlohmann::json params)
    : ComponentRequest(RequestFields{.method = RequestMethod::post,
                                     .path = "/v1/ecp/users/validate",
                                     .params = std::move(params)}) {}

// The path is the same constant that EcpSettingsApiComponent signs, so the signed text and the
// requested path can't drift apart. The timestamp has to be the very string that was signed.
APIGetRequestEcpSettings::APIGetRequestEcpSettings(nlohmann::json params, QString authTimestamp,
                                                   QString authActionSignature)
    : ComponentRequest(RequestFields{.method = RequestMethod::get,
                                     .path = kPath,
                                     .params = std::move(params),
                                     .authTimestamp = std::move(authTimestamp),
                                     .authActionSignature = std::move(authActionSignature)}) {}

}  // namespace cofferix
