#pragma once

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "cxlog/Level.h"

namespace spdlog {
class logger;
}

namespace cxlog {

enum class LoggingPolicy : int {
    synchronous = 0,
    asynchronous = 1,  // one worker thread writes every record, in one global order
};

// Sets up the one output of the core log: the console, a file opened for appending, both or
// neither, then the categories "cxlog", "assert" and the given ones, and installs the crash
// handler. Returns true when logging is set up (also when it already was: a later call changes
// nothing), false on failure (a category registered twice, a file that does not open).
// Never throws. Serialised with shutdown().
bool initialize(bool console, const std::optional<std::filesystem::path>& logFile,
                const std::set<std::string>& categories, Level globalLevel, Level flushLevel,
                LoggingPolicy policy);

// Writes out every queued record, closes the file and drops the categories and the crash
// handler. True when logging was set up.
bool shutdown();

// Where the crash handler appends its report: "crash_stacktrace.log" next to the log file.
std::optional<std::filesystem::path> crashFilePath();

// The log file of one run: <home>/Cofferix/CXCoreLogs/<local start time>.txt, the time written
// as "yyyy-MM-dd HH:mm:ss".
std::filesystem::path logFilePath(const std::filesystem::path& home,
                                  std::chrono::system_clock::time_point start);

namespace internal {
std::shared_ptr<spdlog::logger> findCategory(std::string_view name) noexcept;
bool shouldLog(const spdlog::logger& logger, Level level) noexcept;
void write(spdlog::logger& logger, Level level, std::string_view text) noexcept;
bool hasFallback() noexcept;
void writeUndefined(std::string_view category, Level level, std::string_view text) noexcept;
// Writes out the queued records ahead of an abort; leaves the crash handler installed.
void drainBeforeAbort() noexcept;
}  // namespace internal

// The one log call of the core library. The format uses "{}" placeholders and is checked
// against the arguments at compile time. Records below the category's level are dropped before
// formatting. A category that is not registered is reported by a warning in "cxlog" carrying
// the entry. Safe from any thread, before set-up and after shutdown (then nothing is written).
// Never throws.
template <typename... Args>
void log(Level level, std::string_view category, fmt::format_string<Args...> format,
         Args&&... args) noexcept {
    if (level == Level::off) {
        return;
    }
    try {
        if (auto logger = internal::findCategory(category)) {
            if (internal::shouldLog(*logger, level)) {
                internal::write(*logger, level, fmt::format(format, std::forward<Args>(args)...));
            }
        } else if (internal::hasFallback()) {
            internal::writeUndefined(category, level,
                                     fmt::format(format, std::forward<Args>(args)...));
        }
    } catch (...) {
        // Logging never takes a caller down.
    }
}

}  // namespace cxlog
