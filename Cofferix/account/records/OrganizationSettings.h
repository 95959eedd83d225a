#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// One setting that applies to the member's organisation. The name under "key" is the whole
// entry: there is no value. Every key is required.
struct OrganizationSettings {
    std::int64_t id = 0;
    std::string createdAt;
    std::string updatedAt;
    std::int64_t organizationId = 0;
    std::string key;

    static constexpr std::string_view kRecordName = "OrganizationSettings";

    static OrganizationSettings read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    friend bool operator==(const OrganizationSettings&, const OrganizationSettings&) = default;
};

}  // namespace cofferix
