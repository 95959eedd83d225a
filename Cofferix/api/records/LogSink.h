#pragma once

#include <functional>
#include <string_view>

namespace api {

// Where the records' error-level lines go ("Failed to decode ..."). The application sets its
// logger once at start-up; until then lines go to standard error. Safe to call from any thread;
// an empty function restores the default.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

void logError(std::string_view line);

}  // namespace api
