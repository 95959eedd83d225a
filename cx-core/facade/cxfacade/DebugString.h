#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

namespace cxcore::facade {

// A list of texts for a log line: "{a, b}", and "{}" for an empty list.
inline std::string vectorDebugString(const std::vector<std::string>& texts) {
    return fmt::format("{{{}}}", fmt::join(texts, ", "));
}

}  // namespace cxcore::facade
