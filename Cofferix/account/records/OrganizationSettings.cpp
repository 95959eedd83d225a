#include "account/records/OrganizationSettings.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

OrganizationSettings OrganizationSettings::read(const api::JsonObjectReader& r) {
    return OrganizationSettings{
        .id = r.required<std::int64_t>("id"),
        .createdAt = r.required<std::string>("created_at"),
        .updatedAt = r.required<std::string>("updated_at"),
        .organizationId = r.required<std::int64_t>("organization_id"),
        .key = r.required<std::string>("key"),
    };
}

void OrganizationSettings::write(api::JsonObjectWriter& w) const {
    w.required("id", id);
    w.required("created_at", createdAt);
    w.required("updated_at", updatedAt);
    w.required("organization_id", organizationId);
    w.required("key", key);
}

}  // namespace cofferix
