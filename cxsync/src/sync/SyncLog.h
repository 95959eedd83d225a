#pragma once

#include <string_view>

namespace cxsync {

// The log category of the sync engine's steps.
inline constexpr std::string_view kSyncLog = "sync";

}  // namespace cxsync
