#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// A user's cloud-storage quota in bytes, as the settings keep it under "cloudStorage".
struct Quota {
    static constexpr std::string_view kRecordName = "Quota";

    // None when unknown; a stored 0 reads as none.
    std::optional<std::int64_t> total;
    std::int64_t used = 0;

    // Both "total" and "used" must be 64-bit integers. Throws api::DecodingError.
    static Quota read(const api::JsonObjectReader& reader);
    // "total" only when present, then "used".
    void write(api::JsonObjectWriter& writer) const;

    bool operator==(const Quota&) const = default;
};

}  // namespace cofferix
