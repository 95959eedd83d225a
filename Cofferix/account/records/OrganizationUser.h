#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/records/Organization.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The signed-in user's membership of an organisation. Every key is required except the two
// optional time stamps; the role stays text (User::roleFromText makes the role of it).
struct OrganizationUser {
    std::int64_t id = 0;
    std::string createdAt;
    std::string updatedAt;
    std::int64_t organizationId = 0;
    std::int64_t userId = 0;
    std::string userUuid;
    std::string email;
    std::string role;
    std::string status;
    std::optional<std::string> statusChangedAt;
    std::optional<std::string> lastActivityAt;
    Organization organization;

    static constexpr std::string_view kRecordName = "OrganizationUser";

    static OrganizationUser read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    friend bool operator==(const OrganizationUser&, const OrganizationUser&) = default;
};

}  // namespace cofferix
