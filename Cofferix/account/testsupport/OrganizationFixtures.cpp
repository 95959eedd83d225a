/*
 * Builds JSON records for one made-up organisation and for the invitation, membership and setting
 * that refer to it. Each call returns a fresh object, so a test can change or erase keys without
 * affecting another.
 */
#include "account/testsupport/OrganizationFixtures.h"

#include <cstdint>

namespace accounttest {

namespace {
// Used both as the organisation's own id and as `organization_id` in the other records, so that
// they stay consistent with each other.
constexpr std::int64_t kOrganizationId = 31;
constexpr const char* kStamp = "2024-02-03T04:05:06+0000";
}  // namespace

nlohmann::json organizationJson() {
    // A braced list whose entries are all pairs starting with a string becomes a JSON object, not
    // an array.
    return {{"id", kOrganizationId},
            {"created_at", kStamp},
            {"updated_at", kStamp},
            {"title", "Example Ltd"},
            {"uuid", "5d1c3a9e-7f42-4b8a-9c61-2e0f4d7b8a13"},
            {"purchased_seats", 10},
            {"expiration_date", "2025-02-03T04:05:06+0000"},
            {"free", false},
            {"type", "business"},
            {"quota_id", 4}};
}

nlohmann::json organizationInviteJson() {
    return {{"id", 9},
            {"created_at", kStamp},
            {"updated_at", kStamp},
            {"organization_id", kOrganizationId},
            {"status", "pending"},
            {"type", "user"},
            {"email", "ada@example.com"},
            {"creator_id", 1001},
            {"organization", organizationJson()}};
}

// The role is copied in unchecked, so a test can also pass a text that is no known role.
nlohmann::json organizationUserJson(const std::string& role) {
    return {{"id", 3},
            {"created_at", kStamp},
            {"updated_at", kStamp},
            {"organization_id", kOrganizationId},
            {"user_id", 7},
            {"user_uuid", "0f8fad5b-d9cb-469f-a165-70867728950e"},
            {"email", "ada@example.com"},
            {"role", role},
            {"status", "active"},
            {"status_changed_at", kStamp},
            {"last_activity_at", kStamp},
            {"organization", organizationJson()}};
}

// Unlike the invitation and the membership, it refers to the organisation by id alone and embeds
// no copy.
nlohmann::json organizationSettingsJson(const std::string& key) {
    return {{"id", 1},
            {"created_at", kStamp},
            {"updated_at", kStamp},
            {"organization_id", kOrganizationId},
            {"key", key}};
}

}  // namespace accounttest
