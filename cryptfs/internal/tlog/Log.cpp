/*
 * Turns a finished message into one line on a descriptor or in the system log. Printf and Println
 * format before any lock is taken, then hand the text to write, which holds the logger's mutex
 * while it picks the target and sends the line. FatalLine logs through fatalLog and then aborts;
 * write calls it when Wpanic is set.
 */
#include "internal/tlog/Log.h"

#include <syslog.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cryptfs::tlog {

namespace {

// tcgetattr fails on a pipe or a regular file, so redirected output gets no escape sequences.
bool stderrIsTerminal() {
    termios t{};
    return tcgetattr(STDERR_FILENO, &t) == 0;
}

std::string colour(const char* code) {
    static const bool terminal = stderrIsTerminal();
    return terminal ? std::string(code) : std::string();
}

void writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // nowhere left to report a failing log stream
        }
        // write(2) may take fewer bytes than offered: after 30 of 100, the loop goes on with the
        // other 70.
        data.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

// The colours must stay above the loggers: objects in one source are built in order of definition,
// and warnLog and fatalLog copy these strings when they are constructed.
const std::string ColorReset = colour("\033[0m");
const std::string ColorGrey = colour("\033[2m");
const std::string ColorRed = colour("\033[31m");
const std::string ColorGreen = colour("\033[32m");
const std::string ColorYellow = colour("\033[33m");

// Standard output belongs to the program that loads the library, never to its log.
toggledLogger debugLog(false, STDERR_FILENO, "", "");
toggledLogger infoLog(true, STDERR_FILENO, "", "");
toggledLogger warnLog(true, STDERR_FILENO, ColorYellow, ColorReset);
toggledLogger fatalLog(true, STDERR_FILENO, ColorRed, ColorReset);

toggledLogger::toggledLogger(bool enabled, int fd, std::string prefix, std::string postfix)
    : Enabled(enabled), m_fd(fd), m_prefix(std::move(prefix)), m_postfix(std::move(postfix)) {}

void toggledLogger::write(std::string message) {
    if (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_syslogPriority >= 0) {
            ::syslog(m_syslogPriority, "%s", message.c_str());
        } else {
            std::string line;
            line.reserve(m_prefix.size() + message.size() + m_postfix.size() + 1);
            line += m_prefix;
            line += message;
            line += m_postfix;
            line += '\n';
            writeAll(m_fd, line);
        }
    }
    // The lock is released by now, so the panic message can take a logger's mutex again.
    if (Wpanic) {
        FatalLine("-wpanic turns this warning into a panic: " + message);
    }
}

void toggledLogger::SwitchToSyslog(int priority) {
    // openlog cannot fail; the connection is made on the first line.
    ::openlog("lockerfs", LOG_PID, 0);
    // Waits for a line in progress, which still ends with its old target and colours.
    std::lock_guard lock(m_mutex);
    m_syslogPriority = priority;
    m_prefix.clear();
    m_postfix.clear();
}

// Aborts even when fatalLog is disabled, since Printf then merely returns.
void FatalLine(std::string_view message) {
    fatalLog.Printf("{}", message);
    std::abort();
}

std::string Quote(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    // Unsigned, because a signed char would make UTF-8 bytes from 0x80 up negative and send them
    // into the control-character branch.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Escape (0x1b) becomes \x1b: the high nibble gives '1', the low one 'b'.
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace cryptfs::tlog
