#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/DateFormatter.h"
#include "VexoLogger/LogLevel.h"
#include "VexoLogger/LoggerConfiguration.h"
#include "VexoLogger/VexoLogFileManager.h"
#include "VexoLogger/VexoLogProxy.h"

namespace vexo {

// The parts of a log call besides its message, for callers that name them all.
struct LogCall {
    int context = 0;
    std::string function;
    unsigned line = 0;
    std::optional<std::string> tag;
    // Absent: the time of the call.
    std::optional<Timestamp> timestamp;
    bool asynchronous = true;
};

// The logging interface of the application. Immutable after construction; every member is safe
// from any thread. A log call never fails, never throws and, asynchronous (the default), never
// waits for file output.
class Logger {
public:
    // Over a file manager for the main bundle with the suffix and folder (none: the default one).
    Logger(std::shared_ptr<const Bundle> bundle, std::string logFileNameSuffix,
           std::optional<std::filesystem::path> logsDirectory, LogLevel fileLogLevel,
           LogLevel consoleLogLevel);
    // Over a given file manager, which names and dates the files.
    Logger(std::shared_ptr<const Bundle> bundle, std::shared_ptr<VexoLogFileManager> manager,
           LogLevel fileLogLevel, LogLevel consoleLogLevel);

    template <class Message>
    void verbose(const Message& message,
                 std::source_location at = std::source_location::current()) {
        log(LogLevel::verbose, LogFlag::verbose, describe(message), callAt(at));
    }
    template <class Message>
    void debug(const Message& message, std::source_location at = std::source_location::current()) {
        log(LogLevel::debug, LogFlag::debug, describe(message), callAt(at));
    }
    template <class Message>
    void info(const Message& message, std::source_location at = std::source_location::current()) {
        log(LogLevel::info, LogFlag::info, describe(message), callAt(at));
    }
    template <class Message>
    void warning(const Message& message,
                 std::source_location at = std::source_location::current()) {
        log(LogLevel::warning, LogFlag::warning, describe(message), callAt(at));
    }
    template <class Message>
    void error(const Message& message, std::source_location at = std::source_location::current()) {
        log(LogLevel::error, LogFlag::error, describe(message), callAt(at));
    }

    template <class Message>
    void verbose(const Message& message, LogCall call) {
        log(LogLevel::verbose, LogFlag::verbose, describe(message), std::move(call));
    }
    template <class Message>
    void debug(const Message& message, LogCall call) {
        log(LogLevel::debug, LogFlag::debug, describe(message), std::move(call));
    }
    template <class Message>
    void info(const Message& message, LogCall call) {
        log(LogLevel::info, LogFlag::info, describe(message), std::move(call));
    }
    template <class Message>
    void warning(const Message& message, LogCall call) {
        log(LogLevel::warning, LogFlag::warning, describe(message), std::move(call));
    }
    template <class Message>
    void error(const Message& message, LogCall call) {
        log(LogLevel::error, LogFlag::error, describe(message), std::move(call));
    }

    // Makes the record here, on the calling thread, then hands it to the proxy. Control
    // characters of the message are escaped (escapedText): a logged value cannot start a line.
    void log(LogLevel level, LogFlag flag, std::string message, LogCall call);

    const std::shared_ptr<const Bundle>& bundle() const { return m_bundle; }
    VexoLogProxyProtocol& proxy() const { return *m_proxy; }
    // The bundle's entry in the configuration table.
    LoggerConfiguration configuration() const;
    void setConfiguration(LoggerConfiguration configuration) const;
    std::optional<std::filesystem::path> logsDirectory() const;

    // The module's own logger; replaceable.
    static std::shared_ptr<Logger> shared();
    static void setShared(std::shared_ptr<Logger> logger);
    // The file being written for the main bundle's default folder: the one appLogger writes.
    // Opens or creates it when there is none yet; absent when that fails.
    static std::optional<std::filesystem::path> logFileURL();

private:
    // As log, for text the logger wrote itself (line breaks of its own kept).
    void logOwnText(LogLevel level, LogFlag flag, std::string message, LogCall call);

    // Posts "New logger instance:" with the bundle, level and file to the current main or serial
    // queue, to be logged there through shared(); elsewhere it is not logged.
    void announce();

    template <class Message>
    static std::string describe(const Message& message) {
        if constexpr (std::is_convertible_v<const Message&, std::string_view>) {
            return std::string(std::string_view(message));
        } else {
            std::ostringstream text;
            text << message;
            return std::move(text).str();
        }
    }
    static LogCall callAt(const std::source_location& at) {
        return LogCall{.function = at.function_name(), .line = at.line()};
    }

    std::shared_ptr<const Bundle> m_bundle;
    std::shared_ptr<VexoLogProxyProtocol> m_proxy;
};

// The application's logger, made on first use with the default levels.
Logger& appLogger();

}  // namespace vexo
