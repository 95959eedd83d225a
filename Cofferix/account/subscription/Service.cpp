/*
 * Converts a subscription and the product nested in it between JSON objects and structs, with one
 * read and write pair per type. Both directions name the same keys, so a renamed key has to change
 * in both or a written record no longer reads back.
 */
#include "account/subscription/Service.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

using std::chrono::sys_seconds;

Service::Info Service::Info::read(const api::JsonObjectReader& r) {
    // The values fill the struct by position, in the member order of the header. The two dates
    // share a type, so swapping their lines would still compile and exchange them silently.
    return {r.required<std::int64_t>("id"),        r.required<sys_seconds>("created_at"),
            r.required<sys_seconds>("updated_at"), r.required<std::string>("name"),
            r.required<Identifier>("identifier"),  r.required<std::string>("type")};
}

void Service::Info::write(api::JsonObjectWriter& w) const {
    w.required("id", id);
    w.required("created_at", createdAt);
    w.required("updated_at", updatedAt);
    w.required("name", name);
    w.required("identifier", identifier);
    w.required("type", type);
}

Service Service::read(const api::JsonObjectReader& r) {
    return {r.required<std::int64_t>("id"),
            r.required<sys_seconds>("created_at"),
            r.required<sys_seconds>("updated_at"),
            r.required<Info>("service"),
            r.required<sys_seconds>("expires_at"),
            r.required<bool>("active"),
            r.required<std::string>("subscription_type")};
}

void Service::write(api::JsonObjectWriter& w) const {
    w.required("id", id);
    w.required("created_at", createdAt);
    w.required("updated_at", updatedAt);
    w.required("service", info);
    w.required("expires_at", expiresAt);
    w.required("active", active);
    w.required("subscription_type", subscriptionType);
}

}  // namespace cofferix
