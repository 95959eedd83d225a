#pragma once

#include <limits>
#include <string>

namespace vexo {

// A bit mask of the flags a logger lets through.
enum class LogLevel : unsigned {
    off = 0,
    error = 1,
    warning = 3,
    info = 7,
    debug = 15,
    verbose = 31,
    all = std::numeric_limits<unsigned>::max(),
};

// What one message is: a single bit.
enum class LogFlag : unsigned {
    error = 1,
    warning = 2,
    info = 4,
    debug = 8,
    verbose = 16,
};

// "Off", "Error", "Warning", "Info", "Debug", "Verbose", "All".
std::string text(LogLevel level);

// A message passes a level when the two share a bit.
constexpr bool passes(LogLevel level, LogFlag flag) {
    return (static_cast<unsigned>(level) & static_cast<unsigned>(flag)) != 0;
}

}  // namespace vexo
