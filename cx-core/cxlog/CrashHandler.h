#pragma once

#include <csignal>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace cxlog {

// Reports a fatal signal: the stack trace of the crashing thread goes to standard error and is
// appended to the crash file, then the signal takes its default action. Everything done inside
// the handler is async-signal-safe: the buffers and the crash file's folder are prepared in
// advance, the report is written with write(2), and nothing is allocated or locked.
// One exists while logging is set up; releasing it restores the dispositions it replaced.
class CrashHandler {
public:
    // SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGIOT, SIGQUIT, SIGSEGV, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ.
    static std::vector<int> defaultSignals();

    explicit CrashHandler(const std::vector<int>& signals = defaultSignals());
    ~CrashHandler();
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // The alternate signal stack and every handler were installed.
    bool loaded() const noexcept { return m_loaded; }

    static void sig_handler(int signo, siginfo_t* info, void* context);
    static void handleSignal(int signo, siginfo_t* info, void* context);

private:
    struct Replaced {
        int signal;
        struct sigaction action;
    };
    std::vector<Replaced> m_replaced;
    bool m_loaded = false;
};

// Writes a time line and the text to standard error and appends both to the crash file, when
// one is configured. Async-signal-safe.
void dumpStacktrace(std::string_view text) noexcept;

namespace internal {
// Prepares (or, with no path, forgets) the crash file: its folder is opened now so the handler
// only has to create the file in it.
void configureCrashFile(const std::optional<std::filesystem::path>& path);
}  // namespace internal

}  // namespace cxlog
