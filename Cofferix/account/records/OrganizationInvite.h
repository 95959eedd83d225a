#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "account/records/Organization.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// A pending invitation into an organisation, with the inviting organisation embedded. Every key
// is required; status and type are carried as the service's texts.
struct OrganizationInvite {
    std::int64_t id = 0;
    std::string createdAt;
    std::string updatedAt;
    std::int64_t organizationId = 0;
    std::string status;
    std::string type;
    std::string email;
    std::int64_t creatorId = 0;
    Organization organization;

    static constexpr std::string_view kRecordName = "OrganizationInvite";

    static OrganizationInvite read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    friend bool operator==(const OrganizationInvite&, const OrganizationInvite&) = default;
};

}  // namespace cofferix
