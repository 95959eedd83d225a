#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "api/records/EnumText.h"

namespace cofferix {

// The generation of a locker's configuration. In JSON it is its text; any other text fails the
// record that holds it.
enum class ConfigVersion { v1, v2, v3 };

inline constexpr ConfigVersion kCurrentConfigVersion = ConfigVersion::v3;
inline constexpr std::array<ConfigVersion, 3> kAllConfigVersions = {
    ConfigVersion::v1, ConfigVersion::v2, ConfigVersion::v3};

// Ordered by their texts ("1.0.0" < "2.0.0" < "3.0.0"); equal only as the same case.
bool operator<(ConfigVersion lhs, ConfigVersion rhs);
bool operator<=(ConfigVersion lhs, ConfigVersion rhs);
bool operator>(ConfigVersion lhs, ConfigVersion rhs);
bool operator>=(ConfigVersion lhs, ConfigVersion rhs);

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::ConfigVersion> {
    static constexpr std::pair<cofferix::ConfigVersion, std::string_view> cases[] = {
        {cofferix::ConfigVersion::v1, "1.0.0"},
        {cofferix::ConfigVersion::v2, "2.0.0"},
        {cofferix::ConfigVersion::v3, "3.0.0"},
    };
};
