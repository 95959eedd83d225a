/*
 * Turns a fatal signal into a trace of raw addresses on standard error and in a crash file, then
 * lets the signal's default action end the process. The constructor prepares the alternate stack
 * and the unwinder's storage and installs sig_handler, which passes the work to handleSignal. That
 * formats into a static buffer through FixedText and hands the text to dumpStacktrace. The crash
 * file is reached through a folder descriptor that configureCrashFile opens beforehand, so no path
 * is built at crash time. Whatever is added to the path below sig_handler must also do without the
 * heap and locks.
 */
#include "cxlog/CrashHandler.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <backward.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace cxlog {
namespace {

constexpr std::size_t kAltStackSize = 8388608;
constexpr std::size_t kReportSize = 64 * 1024;
constexpr std::size_t kFramesShown = 32;
// load_from captures eight frames beyond the depth asked for, which lets it drop the handler's own
// frames. Capturing 32 + 8 = 40 frames in the constructor gives the trace that capacity, so its
// storage does not grow inside the handler.
constexpr std::size_t kFramesCaptured = kFramesShown + 8;
constexpr const char* kCrashFileName = "crash_stacktrace.log";

// Prepared before any signal and kept for the life of the process: the handler may run on the
// alternate stack at any moment, and must neither allocate nor lock.
std::mutex g_prepareMutex;
void* g_altStack = nullptr;
backward::StackTrace* g_trace = nullptr;
// The g_reporting flag gives this buffer a single writer. A full trace needs far less room: 32
// frame lines of at most 23 characters come to under 1 KiB.
char g_report[kReportSize];
// Descriptor of the folder, not of the file: the file itself is created only when something is
// written to it. -1 means there is no crash file.
std::atomic<int> g_crashDirFd{-1};
std::atomic<bool> g_reporting{false};

// Appends text into a fixed buffer without allocating; what does not fit is cut.
class FixedText {
public:
    FixedText(char* data, std::size_t capacity) : m_data(data), m_capacity(capacity) {}

    void add(std::string_view text) {
        for (char c : text) {
            if (m_size == m_capacity) {
                return;
            }
            m_data[m_size++] = c;
        }
    }
    // Digits are stored lowest first, then added in reverse after the padding. Value 7 with width
    // 2 stores one digit, adds one fill character and gives "07"; a number wider than the width is
    // written in full. A 64-bit value has at most 20 digits, so 24 places are enough.
    void addDecimal(unsigned long long value, int width = 0, char fill = '0') {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (int i = count; i < width; ++i) {
            add(std::string_view(&fill, 1));
        }
        while (count > 0) {
            add(std::string_view(&digits[--count], 1));
        }
    }
    // Writes a fixed width with leading zeros: on a 64-bit machine 0x1f becomes
    // 0x000000000000001f.
    void addHex(std::uintptr_t value) {
        static const char kDigits[] = "0123456789abcdef";
        char digits[2 * sizeof value];
        for (int i = static_cast<int>(sizeof digits) - 1; i >= 0; --i) {
            digits[i] = kDigits[value & 0xf];
            value >>= 4;
        }
        add("0x");
        add(std::string_view(digits, sizeof digits));
    }
    std::string_view view() const { return {m_data, m_size}; }

private:
    char* m_data;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

void writeAll(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    // write may take only part of the text, so the loop moves on by what was accepted. An
    // interrupted call is repeated; another error drops the rest, since there is nowhere left to
    // report it.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

int openCrashFile() {
    const int dir = g_crashDirFd.load();
    if (dir < 0) {
        return -1;
    }
    return ::openat(dir, kCrashFileName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// The ctime layout ("Tue Jan  2 13:45:10 2024") in UTC, computed by arithmetic because the
// time-zone conversion of the C library is not async-signal-safe.
void addTimeLine(FixedText& out) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so a clock before 1970 needs a borrow: -1 second gives days 0
    // and rest -1, which become day -1 and 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const long long weekday = ((days % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
    // Days since the epoch to a civil date (proleptic Gregorian calendar).
    const long long shifted = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. For 2 January 2024, days is 19724 and shifted 739192, giving era 5, dayOfEra 8707,
    // yearOfEra 23 and dayOfYear 307. monthShifted is then 10, so day is 2, month 1 and year 23 +
    // 2000 + 1 = 2024.
    const long long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const long long dayOfEra = shifted - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthShifted = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthShifted + 2) / 5 + 1;
    const long long month = monthShifted < 10 ? monthShifted + 3 : monthShifted - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    out.add(kDays[weekday]);
    out.add(" ");
    out.add(kMonths[month - 1]);
    out.add(" ");
    out.addDecimal(static_cast<unsigned long long>(day), 2, ' ');
    out.add(" ");
    out.addDecimal(static_cast<unsigned long long>(rest / 3600), 2);
    out.add(":");
    out.addDecimal(static_cast<unsigned long long>(rest / 60 % 60), 2);
    out.add(":");
    out.addDecimal(static_cast<unsigned long long>(rest % 60), 2);
    out.add(" ");
    out.addDecimal(static_cast<unsigned long long>(year));
    out.add(" UTC\n");
}

const char* signalName(int signo) {
    switch (signo) {
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGSEGV:
            return "SIGSEGV";
        case SIGSYS:
            return "SIGSYS";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGXCPU:
            return "SIGXCPU";
        case SIGXFSZ:
            return "SIGXFSZ";
        default:
            return "signal";
    }
}

// Returns the program counter at the moment of the signal, not the memory address that was
// accessed; handleSignal starts the trace there.
void* faultAddress(void* context) {
    if (context == nullptr) {
        return nullptr;
    }
    auto* machine = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void*>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(machine->uc_mcontext.pc);
#else
    (void)machine;
    return nullptr;
#endif
}

// The memory map lets the raw addresses be resolved to functions after the fact.
void appendMemoryMap() {
    const int crashFile = openCrashFile();
    if (crashFile < 0) {
        return;
    }
    // Code may be loaded at a different address in each run, so the trace can be read later only
    // together with this map. It goes to the crash file alone, not to standard error.
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        writeAll(crashFile, "Memory map:\n");
        char chunk[4096];
        ssize_t got;
        while ((got = ::read(maps, chunk, sizeof chunk)) > 0) {
            writeAll(crashFile, std::string_view(chunk, static_cast<std::size_t>(got)));
        }
        ::close(maps);
    }
    writeAll(crashFile, "\n");
    ::close(crashFile);
}

}  // namespace

std::vector<int> CrashHandler::defaultSignals() {
    // SIGIOT is SIGABRT on Linux; it stays in the list as its own entry.
    return {SIGABRT, SIGBUS, SIGFPE,  SIGILL,  SIGIOT, SIGQUIT,
            SIGSEGV, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};
}

CrashHandler::CrashHandler(const std::vector<int>& signals) {
    {
        // A later CrashHandler reuses both objects, as the destructor leaves them in place; the
        // lock keeps two constructors from preparing them twice.
        std::lock_guard lock(g_prepareMutex);
        if (g_altStack == nullptr) {
            g_altStack = std::malloc(kAltStackSize);
        }
        if (g_trace == nullptr) {
            g_trace = new backward::StackTrace;
            // Reserves the frame storage and loads the unwinder before any signal comes.
            g_trace->load_here(kFramesCaptured);
        }
    }
    bool stackInstalled = false;
    if (g_altStack != nullptr) {
        // A stack overflow raises SIGSEGV with no room left on the normal stack, so the handler
        // needs another one. sigaltstack sets it for the calling thread.
        stack_t stack{};
        stack.ss_sp = g_altStack;
        stack.ss_size = kAltStackSize;
        stack.ss_flags = 0;
        stackInstalled = sigaltstack(&stack, nullptr) == 0;
    }
    bool allInstalled = true;
    for (int signo : signals) {
        struct sigaction action {};
        action.sa_sigaction = &CrashHandler::sig_handler;
        // SA_RESETHAND restores the default action as the handler starts, and SA_NODEFER with the
        // sigdelset below leaves the signal unblocked, so the raise in sig_handler takes effect at
        // once. The rest of the mask holds back other signals on this thread while the report is
        // written.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
        sigfillset(&action.sa_mask);
        sigdelset(&action.sa_mask, signo);
        struct sigaction previous {};
        if (sigaction(signo, &action, &previous) == 0) {
            // The default list installs SIGABRT twice: the first entry holds the original
            // disposition, the second holds sig_handler itself.
            m_replaced.push_back({signo, previous});
        } else {
            allInstalled = false;
        }
    }
    m_loaded = stackInstalled && allInstalled;
}

CrashHandler::~CrashHandler() {
    // Backwards, so a signal listed twice gets its original disposition back.
    for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it) {
        sigaction(it->signal, &it->action, nullptr);
    }
}

void CrashHandler::sig_handler(int signo, siginfo_t* info, void* context) {
    handleSignal(signo, info, context);
    // The disposition was reset on entry: the default action happens now.
    raise(info != nullptr ? info->si_signo : signo);
    writeAll(STDOUT_FILENO, "watf? exit\n");
    _exit(1);
}

void CrashHandler::handleSignal(int signo, siginfo_t* info, void* context) {
    // The exchange lets only the first thread through. The flag is not cleared afterwards, so a
    // process writes at most one such report.
    if (g_reporting.exchange(true)) {
        // Another thread is writing its report; the process ends when it is done.
        for (;;) {
            pause();
        }
    }
    const int savedErrno = errno;
    FixedText report(g_report, sizeof g_report);
    report.add("Stack trace of thread ");
    report.addDecimal(static_cast<unsigned long long>(syscall(SYS_gettid)));
    report.add(", ");
    report.add(signalName(signo));
    report.add(" (");
    report.addDecimal(static_cast<unsigned long long>(signo));
    report.add(")");
    if (info != nullptr) {
        report.add(", address ");
        report.addHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
    report.add(", most recent call first:\n");
    if (g_trace != nullptr) {
        void* errorAddress = info != nullptr ? info->si_addr : nullptr;
        // Starting at the interrupted instruction leaves the handler's own frames out of the
        // trace. A null address, as after a call through a null function pointer, falls back to
        // load_here.
        if (void* address = faultAddress(context)) {
            g_trace->load_from(address, kFramesShown, context, errorAddress);
        } else {
            g_trace->load_here(kFramesShown, context, errorAddress);
        }
        for (std::size_t i = 0; i < g_trace->size(); ++i) {
            report.add("#");
            report.addDecimal(i);
            report.add(" ");
            report.addHex(reinterpret_cast<std::uintptr_t>((*g_trace)[i].addr));
            report.add("\n");
        }
    }
    // The trace is written and its file closed before the map is read, so a failure there costs
    // only the map.
    dumpStacktrace(report.view());
    appendMemoryMap();
    errno = savedErrno;
}

void dumpStacktrace(std::string_view text) noexcept {
    char line[64];
    FixedText timeLine(line, sizeof line);
    addTimeLine(timeLine);
    writeAll(STDERR_FILENO, timeLine.view());
    writeAll(STDERR_FILENO, text);
    const int crashFile = openCrashFile();
    if (crashFile >= 0) {
        writeAll(crashFile, timeLine.view());
        writeAll(crashFile, text);
        ::close(crashFile);
    }
}

namespace internal {

void configureCrashFile(const std::optional<std::filesystem::path>& path) {
    // Swapped out before it is closed, so a signal arriving after this finds -1 and not the number
    // of a closed descriptor.
    const int previous = g_crashDirFd.exchange(-1);
    if (previous >= 0) {
        ::close(previous);
    }
    if (!path) {
        return;
    }
    // Only the folder of the path is used; the file name comes from kCrashFileName. The folder has
    // to exist by now: if open fails, its -1 is stored and reports go to standard error alone.
    std::filesystem::path folder = path->parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    g_crashDirFd.store(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace internal
}  // namespace cxlog
