#pragma once

#include <optional>
#include <string>

// The application's access to the core library's log. Class operations only; each runs on the
// caller's thread, may be called from any thread, and raises CXInterfaceException only when the
// interface itself fails.
class CXCxloggerInterface {
public:
    CXCxloggerInterface() = delete;

    // Starts the core log, once per process: into the file at the path (an empty path is still
    // a path), or to the console when no path is given; in debug mode every level, each line
    // flushed, else info and above, flushed from warning up. True when the log is ready, also
    // when it already was (a later call changes nothing); false when it cannot be set up, for
    // example when the file does not open; a later call then tries again.
    static bool initialize(const std::optional<std::string>& logFilePath, bool debugMode);

    // Write the message as it stands (braces included) into the core's category "client".
    static void trace(const std::string& message);
    static void debug(const std::string& message);
    static void info(const std::string& message);
    static void warning(const std::string& message);
    static void error(const std::string& message);
    static void critical(const std::string& message);
};
