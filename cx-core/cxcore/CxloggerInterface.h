#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cxcore {

// The application's entry into the core log. Static operations only; no state of its own.
class CxloggerInterface {
public:
    CxloggerInterface() = delete;

    // Sets up the core log into the given file (the console only when no file is given) with
    // the library's categories: at info and above, flushed at warning and above; in debug mode
    // every record, each flushed. Only the first successful call takes effect.
    static bool initialize(const std::optional<std::string>& logFile, bool debug);

    // Write the message as it stands (braces are not placeholders) into category "client".
    static void trace(std::string_view message);
    static void debug(std::string_view message);
    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);
    static void critical(std::string_view message);
};

}  // namespace cxcore
