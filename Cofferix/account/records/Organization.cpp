#include "account/records/Organization.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

Organization Organization::read(const api::JsonObjectReader& r) {
    // Braced initialisation reads the keys in their declared order.
    return Organization{
        .id = r.required<std::int64_t>("id"),
        .createdAt = r.required<std::string>("created_at"),
        .updatedAt = r.required<std::string>("updated_at"),
        .title = r.required<std::string>("title"),
        .uuid = r.required<std::string>("uuid"),
        .purchasedSeats = r.required<std::int64_t>("purchased_seats"),
        .expirationDate = r.optional<std::string>("expiration_date"),
        .free = r.required<bool>("free"),
        .type = r.required<std::string>("type"),
        .quotaId = r.required<std::int64_t>("quota_id"),
    };
}

void Organization::write(api::JsonObjectWriter& w) const {
    w.required("id", id);
    w.required("created_at", createdAt);
    w.required("updated_at", updatedAt);
    w.required("title", title);
    w.required("uuid", uuid);
    w.required("purchased_seats", purchasedSeats);
    w.optional("expiration_date", expirationDate);
    w.required("free", free);
    w.required("type", type);
    w.required("quota_id", quotaId);
}

}  // namespace cofferix

namespace {

template <typename T>
void combineOrganizationHash(std::size_t& seed, const T& value) {
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t std::hash<cofferix::Organization>::operator()(
    const cofferix::Organization& o) const noexcept {
    std::size_t seed = 0;
    combineOrganizationHash(seed, o.id);
    combineOrganizationHash(seed, o.createdAt);
    combineOrganizationHash(seed, o.updatedAt);
    combineOrganizationHash(seed, o.title);
    combineOrganizationHash(seed, o.uuid);
    combineOrganizationHash(seed, o.purchasedSeats);
    combineOrganizationHash(seed, o.expirationDate.has_value());
    if (o.expirationDate) {
        combineOrganizationHash(seed, *o.expirationDate);
    }
    combineOrganizationHash(seed, o.free);
    combineOrganizationHash(seed, o.type);
    combineOrganizationHash(seed, o.quotaId);
    return seed;
}
