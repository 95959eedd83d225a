#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace fuse {

// The server's standard log: one line per call, written to standard error with a time stamp.
// Tests may route the lines elsewhere; the sink is process-wide and not meant to change while
// a mount serves.
void LogLine(std::string_view line);
using LogSink = std::function<void(std::string_view)>;
// Replaces the sink (an empty function restores standard error); returns the previous one.
LogSink SetLogSink(LogSink sink);

template <typename... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LogLine(fmt::format(format, std::forward<Args>(args)...));
}

// Go-style %q: double-quoted with escapes.
std::string Quote(std::string_view text);

}  // namespace fuse
