#pragma once

#include <string_view>

namespace cxcore {

// The log category of the core's locker sync.
inline constexpr std::string_view kSyncLog = "sync";

}  // namespace cxcore
