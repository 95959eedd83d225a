#pragma once

// The file system's four process-wide loggers. Every message of the encrypted file system goes
// through one of them. Formats use "{}" placeholders; values are never interpreted as formats.

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>

namespace cryptfs::tlog {

// Colour texts; all empty unless standard error was a terminal at start-up.
extern const std::string ColorReset;
extern const std::string ColorGrey;
extern const std::string ColorRed;
extern const std::string ColorGreen;
extern const std::string ColorYellow;

class toggledLogger {
public:
    toggledLogger(bool enabled, int fd, std::string prefix, std::string postfix);
    toggledLogger(const toggledLogger&) = delete;
    toggledLogger& operator=(const toggledLogger&) = delete;

    // Set only at start-up (or in tests), before other threads log.
    bool Enabled;
    // Every line logged also stops the process. Never set in this system.
    bool Wpanic = false;

    template <typename... Args>
    void Printf(fmt::format_string<Args...> format, Args&&... args) {
        if (!Enabled) {
            return;
        }
        write(fmt::format(format, std::forward<Args>(args)...));
    }

    // Values joined as "{}" would print them; a blank between two values unless one is a text.
    template <typename... Args>
    void Println(const Args&... args) {
        if (!Enabled) {
            return;
        }
        std::string out;
        bool prevText = true;
        bool first = true;
        (appendValue(out, args, first, prevText), ...);
        write(out);
    }

    // From now on lines go to the system log with the given priority, without colours.
    void SwitchToSyslog(int priority);

    // Sends lines to another descriptor (tests, redirection). Not for use while others log.
    void SetOutput(int fd) { m_fd = fd; }

private:
    template <typename T>
    static constexpr bool isText = std::is_convertible_v<const T&, std::string_view>;

    template <typename T>
    static void appendValue(std::string& out, const T& v, bool& first, bool& prevText) {
        if (!first && !prevText && !isText<T>) {
            out += ' ';
        }
        fmt::format_to(std::back_inserter(out), "{}", v);
        first = false;
        prevText = isText<T>;
    }

    void write(std::string message);

    int m_fd;
    int m_syslogPriority = -1;
    std::string m_prefix;
    std::string m_postfix;
    std::mutex m_mutex;
};

extern toggledLogger debugLog;
extern toggledLogger infoLog;
extern toggledLogger warnLog;
extern toggledLogger fatalLog;

// Writes the message on fatalLog and stops the process: a broken invariant, a failing random
// source or crypto library.
[[noreturn]] void FatalLine(std::string_view message);

template <typename... Args>
[[noreturn]] void Fatal(fmt::format_string<Args...> format, Args&&... args) {
    FatalLine(fmt::format(format, std::forward<Args>(args)...));
}

// A text in double quotes with Go-like escapes, for messages that quote names.
std::string Quote(std::string_view text);

}  // namespace cryptfs::tlog
