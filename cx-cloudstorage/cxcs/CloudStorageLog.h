#pragma once

#include <string_view>

namespace cxcs {

// The log category of the cloud-storage client.
inline constexpr std::string_view kCloudStorageLog = "cloudstorage";

}  // namespace cxcs
