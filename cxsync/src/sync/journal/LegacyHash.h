#pragma once

#include <cstdint>
#include <string_view>

namespace cxsync::journal::helpers {

// The 64-bit path hash stored in the `phash` column. Fixed by the journals already on disk, so
// it must never change. It is not collision resistant: names in shared lockers are chosen by
// others, so every statement keyed by it also compares the path itself.
std::int64_t legacy_hash(std::string_view text) noexcept;

}  // namespace cxsync::journal::helpers
