#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace cofferix {

// The operator of a version condition. kAllVersionTypes is also the order in which a condition
// is searched for them, so "<=" is found before "<".
enum class VersionType { lowerOrEqual, lower, greaterOrEqual, greater };

inline constexpr std::array<VersionType, 4> kAllVersionTypes = {
    VersionType::lowerOrEqual, VersionType::lower, VersionType::greaterOrEqual,
    VersionType::greater};

// "<=", "<", ">=", ">".
std::string_view rawText(VersionType type);
// The operator whose text is exactly `raw`, none for any other text.
std::optional<VersionType> versionTypeFromRaw(std::string_view raw);

}  // namespace cofferix
