/*
 * Builds both JSON bodies in the constructors, so params() only copies a finished value and the
 * request needs neither the identity nor the list afterwards.
 */
#include "organizations/services/OrganizationInviteRequests.h"

namespace cofferix {

ApiRequestEcpInvitesAccept::ApiRequestEcpInvitesAccept(std::string organizationUuid,
                                                       const CofferixIdentity& identity)
    : m_params{{"organization_uuid", std::move(organizationUuid)},
               {"identity_key_id", identity.keys ? nlohmann::json(identity.keys->identityKeyId)
                                                 : nlohmann::json(nullptr)}} {}

// An empty list still sends the field, as an empty array.
ApiRequestEcpInvitesDecline::ApiRequestEcpInvitesDecline(
    const std::vector<std::string>& organizationUuids)
    : m_params{{"organization_uuids", organizationUuids}} {}

}  // namespace cofferix
