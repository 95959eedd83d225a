#pragma once

#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

namespace cxutil {

// Serialises the broken-down time conversion of the C library.
extern std::mutex g_time_mutex;

// Parses a service time stamp with the date library's conversions (for example "%FT%T"); a
// parsed UTC offset is taken off, so the result is UTC. Characters after the last conversion
// are ignored. A text that does not match, an impossible date or time of day, or a time the
// system clock cannot hold gives the epoch.
std::chrono::sys_seconds fromDateString(std::string_view text, std::string_view format);

// The time in UTC, formatted with a strftime-style format.
std::string toUtcString(std::time_t time, std::string_view format);

// The system's message for the error number, then " (<number>)".
std::string toErrorString(int error);

}  // namespace cxutil
