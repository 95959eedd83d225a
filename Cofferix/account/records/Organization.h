#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// An organisation (a business account) as the account service describes it inside the user
// record. Every key is required except "expiration_date"; time stamps stay the service's texts.
struct Organization {
    std::int64_t id = 0;
    std::string createdAt;
    std::string updatedAt;
    std::string title;
    std::string uuid;  // what an answer to an invitation names
    std::int64_t purchasedSeats = 0;
    std::optional<std::string> expirationDate;  // absent or null: none, and not written
    bool free = false;
    std::string type;
    std::int64_t quotaId = 0;

    static constexpr std::string_view kRecordName = "Organization";

    static Organization read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    friend bool operator==(const Organization&, const Organization&) = default;
};

}  // namespace cofferix

// All ten fields in declaration order, the optional date as a presence flag before its text.
template <>
struct std::hash<cofferix::Organization> {
    std::size_t operator()(const cofferix::Organization& organization) const noexcept;
};
