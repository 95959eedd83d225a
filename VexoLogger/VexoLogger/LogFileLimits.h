#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vexo {

// When a log file is closed and how many remain.
struct LogFileLimits {
    std::uint64_t maximumFileSize = 1024 * 1024;
    std::chrono::seconds rollingFrequency = std::chrono::hours(24);
    std::size_t maximumNumberOfLogFiles = 5;
    std::uint64_t logFilesDiskQuota = 20 * 1024 * 1024;
};

}  // namespace vexo
