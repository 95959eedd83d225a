#include "account/records/OrganizationInvite.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

OrganizationInvite OrganizationInvite::read(const api::JsonObjectReader& r) {
    return OrganizationInvite{
        .id = r.required<std::int64_t>("id"),
        .createdAt = r.required<std::string>("created_at"),
        .updatedAt = r.required<std::string>("updated_at"),
        .organizationId = r.required<std::int64_t>("organization_id"),
        .status = r.required<std::string>("status"),
        .type = r.required<std::string>("type"),
        .email = r.required<std::string>("email"),
        .creatorId = r.required<std::int64_t>("creator_id"),
        .organization = r.required<Organization>("organization"),
    };
}

void OrganizationInvite::write(api::JsonObjectWriter& w) const {
    w.required("id", id);
    w.required("created_at", createdAt);
    w.required("updated_at", updatedAt);
    w.required("organization_id", organizationId);
    w.required("status", status);
    w.required("type", type);
    w.required("email", email);
    w.required("creator_id", creatorId);
    w.required("organization", organization);
}

}  // namespace cofferix
