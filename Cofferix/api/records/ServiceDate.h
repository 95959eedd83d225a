#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace api {

// The account service's date form, "yyyy-MM-dd'T'HH:mm:ssZ" in UTC with POSIX digits.
// Reading accepts the offsets "+hhmm", "-hhmm", "+hh:mm", "-hh:mm" and "Z"; anything else
// (no offset, fractional seconds, out-of-range fields, trailing text) gives none.
std::optional<std::chrono::sys_seconds> readServiceDate(std::string_view text);

// Always in UTC with the offset "+0000".
std::string writeServiceDate(std::chrono::sys_seconds instant);

}  // namespace api
