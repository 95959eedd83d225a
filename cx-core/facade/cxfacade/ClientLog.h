#pragma once

#include <string_view>

namespace cxcore {

// The log category of the core's facade.
inline constexpr std::string_view kClientLog = "client";

}  // namespace cxcore
