#pragma once

#include <cstdint>
#include <string>

#include "api/components/ComponentRequest.h"

// The token exchange, the container ids and the organisation requests.
namespace cofferix {

// GET "/v1/users/oauth/token" with "attempt", "verifier" and "exchange_token" in the query (the
// service's protocol; no log line or crash report of the client holds a URL).
class APIRequestBuilderAuthentication final : public ComponentRequest {
public:
    APIRequestBuilderAuthentication(const std::string& attempt, const std::string& verifier,
                                    const std::string& exchangeToken);
};

// GET "/v1/users/containers/count", or the list with "limit" (decimal text) and "offset" "0".
class ApiRequestBuilderGetContainerGuids final : public ComponentRequest {
public:
    using ComponentRequest::ComponentRequest;
    static std::shared_ptr<const ApiRequestBuilderGetContainerGuids> count();
    explicit ApiRequestBuilderGetContainerGuids(std::int64_t limit);
};

// POST "/v1/ecp/users/validate" with the payload's JSON object.
class APIRequestEcpUsersValidate final : public ComponentRequest {
public:
    explicit APIRequestEcpUsersValidate(nlohmann::json params);
};

// GET "/v1/ecp/settings" with the request body's JSON object and the two signature headers.
class APIGetRequestEcpSettings final : public ComponentRequest {
public:
    static constexpr const char* kPath = "/v1/ecp/settings";
    APIGetRequestEcpSettings(nlohmann::json params, QString authTimestamp,
                             QString authActionSignature);
};

}  // namespace cofferix
