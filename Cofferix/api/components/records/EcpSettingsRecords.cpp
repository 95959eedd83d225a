/*
 * Maps the organisation-settings records to and from JSON. The Boolean settings go through one
 * table of key and member pointer that reading and writing share, so the two directions cannot
 * drift apart; the remaining members are handled by hand in both methods.
 */
#include "api/components/records/EcpSettingsRecords.h"

#include <array>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {

namespace {

// A new flag needs its member in the header and one row here. For the row "owner_2fa", read stores
// the value in body.owner2fa and write takes it from there.
constexpr auto kFlags =
    std::to_array<std::pair<std::string_view, std::optional<bool> EcpSettingsBody::*>>({
        {"guest_sharing", &EcpSettingsBody::guestSharing},
        {"export_vault", &EcpSettingsBody::exportVault},
        {"owner_2fa", &EcpSettingsBody::owner2fa},
        {"admin_2fa", &EcpSettingsBody::admin2fa},
        {"user_2fa", &EcpSettingsBody::user2fa},
    });

}  // namespace

EcpSettingsRequestBody EcpSettingsRequestBody::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("organization_uuid")};
}

void EcpSettingsRequestBody::write(api::JsonObjectWriter& w) const {
    w.required("organization_uuid", organizationUuid);
}

EcpSettingsBody EcpSettingsBody::read(const api::JsonObjectReader& r) {
    EcpSettingsBody body;
    body.whitelistedDomains = r.optional<std::vector<std::string>>("whitelisted_domains");
    for (const auto& [key, member] : kFlags) {
        body.*member = r.optional<bool>(key);
    }
    body.autoLock = r.optional<AutoLock>("auto_lock");
    return body;
}

void EcpSettingsBody::write(api::JsonObjectWriter& w) const {
    w.optional("whitelisted_domains", whitelistedDomains);
    for (const auto& [key, member] : kFlags) {
        w.optional(key, this->*member);
    }
    w.optional("auto_lock", autoLock);
}

}  // namespace cofferix
