#include "account/records/OrganizationUser.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

OrganizationUser OrganizationUser::read(const api::JsonObjectReader& r) {
    return OrganizationUser{
        .id = r.required<std::int64_t>("id"),
        .createdAt = r.required<std::string>("created_at"),
        .updatedAt = r.required<std::string>("updated_at"),
        .organizationId = r.required<std::int64_t>("organization_id"),
        .userId = r.required<std::int64_t>("user_id"),
        .userUuid = r.required<std::string>("user_uuid"),
        .email = r.required<std::string>("email"),
        .role = r.required<std::string>("role"),
        .status = r.required<std::string>("status"),
        .statusChangedAt = r.optional<std::string>("status_changed_at"),
        .lastActivityAt = r.optional<std::string>("last_activity_at"),
        .organization = r.required<Organization>("organization"),
    };
}

void OrganizationUser::write(api::JsonObjectWriter& w) const {
    w.required("id", id);
    w.required("created_at", createdAt);
    w.required("updated_at", updatedAt);
    w.required("organization_id", organizationId);
    w.required("user_id", userId);
    w.required("user_uuid", userUuid);
    w.required("email", email);
    w.required("role", role);
    w.required("status", status);
    w.optional("status_changed_at", statusChangedAt);
    w.optional("last_activity_at", lastActivityAt);
    w.required("organization", organization);
}

}  // namespace cofferix
