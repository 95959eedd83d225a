#pragma once

#include <string>
#include <vector>

#include "api/ApiRequestable.h"
#include "identity/records/CofferixIdentity.h"

namespace cofferix {

// POST "/v1/ecp/invites/accept": the organisation and the identity key the user joins with
// (JSON null for an identity without keys).
class ApiRequestEcpInvitesAccept final : public ApiRequestable {
public:
    ApiRequestEcpInvitesAccept(std::string organizationUuid, const CofferixIdentity& identity);

    RequestMethod method() const override { return RequestMethod::post; }
    std::string path() const override { return "/v1/ecp/invites/accept"; }
    std::optional<nlohmann::json> params() const override { return m_params; }

private:
    nlohmann::json m_params;
};

// POST "/v1/ecp/invites/decline": the organisations whose invitations go, in the given order.
class ApiRequestEcpInvitesDecline final : public ApiRequestable {
public:
    explicit ApiRequestEcpInvitesDecline(const std::vector<std::string>& organizationUuids);

    RequestMethod method() const override { return RequestMethod::post; }
    std::string path() const override { return "/v1/ecp/invites/decline"; }
    std::optional<nlohmann::json> params() const override { return m_params; }

private:
    nlohmann::json m_params;
};

}  // namespace cofferix
