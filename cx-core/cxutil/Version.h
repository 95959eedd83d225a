#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cxutil {

// The three-part version of locker configurations, tree items and sync journals.
struct Version {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;

    // Exactly three integers, each followed by one dot or white space; nothing after the third.
    static std::optional<Version> parse(std::string_view text);
    // "major.minor.patch" in plain decimal.
    std::string toString() const;

    friend constexpr bool operator==(const Version&, const Version&) = default;
    friend constexpr auto operator<=>(const Version&, const Version&) = default;
};

}  // namespace cxutil
