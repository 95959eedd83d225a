#pragma once

#include <string_view>

namespace cxcore::vaults_v2 {
// The vaults API base addresses of the two environments.
inline constexpr std::string_view kVaultsProdUrl = "https://api.cofferix.com/";
inline constexpr std::string_view kVaultsStagingUrl = "https://api.staging.cofferix.com/";
}  // namespace cxcore::vaults_v2
