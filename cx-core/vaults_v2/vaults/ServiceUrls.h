#pragma once

#include <string_view>

// The production cloud-storage base address that a cloud locker's value names as its shard.
// It belongs to the cloud-storage client; kept here until that client's constants exist.
namespace cxcore::vaults_v2 {
inline constexpr std::string_view kCloudStorageProdUrl = "https://cloudstorage.cofferix.com/";
// The vaults API base addresses of the two environments.
inline constexpr std::string_view kVaultsProdUrl = "https://api.cofferix.com/";
inline constexpr std::string_view kVaultsStagingUrl = "https://api.staging.cofferix.com/";
}  // namespace cxcore::vaults_v2
