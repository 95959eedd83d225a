/*
 * Sends the core's log records to one shared sink, which fans out to the console, a file or both.
 * initialize builds that sink and registers one spdlog logger per category; log() then finds its
 * logger by name in spdlog's registry without touching the state kept here. g_init_mutex guards
 * that state, and a non-null g_cxlog_sink means that logging is set up. initialize logs a first
 * record while holding the mutex, so nothing on the path of log() may lock it.
 */
#include "cxlog/Log.h"

#include <fcntl.h>
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "cxlog/CrashHandler.h"

namespace cxlog {
namespace {

// Gives lines like "[13:45:10:042][I][4711][cxlog] text": time with milliseconds, level letter,
// thread id, category and text. %^ and %$ enclose the part that is coloured on a terminal.
constexpr const char* kPattern = "[%T:%e][%^%L%$][%t][%n] %v";
// The asynchronous loggers use the block policy, so a burst beyond 8192 waiting records makes
// callers wait instead of losing records.
constexpr std::size_t kQueueSize = 8192;

std::mutex g_init_mutex;
std::shared_ptr<spdlog::sinks::sink> g_cxlog_sink;  // null: logging is not set up
std::shared_ptr<CrashHandler> g_crash_handler;
std::optional<std::filesystem::path> path_to_stacktrace;

spdlog::level::level_enum toSpdlog(Level level) {
    // Works only while both enums number their levels alike, from trace 0 to off 6.
    return static_cast<spdlog::level::level_enum>(static_cast<int>(level));
}

template <typename Mutex, typename ConsoleSink, typename FileSink>
std::shared_ptr<spdlog::sinks::sink> makeFanOut(bool console,
                                                const std::optional<std::filesystem::path>& file) {
    // With neither console nor file the fan-out is empty but not null, so logging still counts as
    // set up and its records go nowhere.
    auto fanOut = std::make_shared<spdlog::sinks::dist_sink<Mutex>>();
    if (console) {
        fanOut->add_sink(std::make_shared<ConsoleSink>(spdlog::color_mode::automatic));
    }
    if (file) {
        fanOut->add_sink(std::make_shared<FileSink>(file->string(), /*truncate=*/false));
    }
    return fanOut;
}

bool createCategory(const std::string& name, Level flushLevel, bool asynchronous) {
    if (!g_cxlog_sink) {
        return false;
    }
    try {
        std::shared_ptr<spdlog::logger> logger;
        if (asynchronous) {
            logger = std::make_shared<spdlog::async_logger>(
                name, g_cxlog_sink, spdlog::thread_pool(), spdlog::async_overflow_policy::block);
        } else {
            logger = std::make_shared<spdlog::logger>(name, g_cxlog_sink);
        }
        // Records at this level or above are flushed at once; lower ones may wait in the file's
        // buffer.
        logger->flush_on(toSpdlog(flushLevel));
        logger->set_pattern(kPattern, spdlog::pattern_time_type::local);
        spdlog::register_logger(logger);  // throws when the name is taken
        return true;
    } catch (...) {
        return false;
    }
}

// The log names lockers and their files: only the user may read it, whatever the umask. The
// log's own folder is made private even when it exists; missing folders above it are created
// private too.
bool preparePrivateFile(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::filesystem::path made;
        for (const auto& part : folder) {
            made /= part;
            // For "/a/b/log.txt" this tries "/", "/a" and "/a/b". Existing folders answer EEXIST
            // and keep their mode here. So does a plain file of that name, which the S_ISDIR test
            // below catches for the last part.
            if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            ::chmod(folder.c_str(), 0700) != 0) {
            return false;
        }
    }
    // Runs before the file sink opens the log, so the sink finds the file already private. The
    // mode given to open counts only for a new file, hence the fchmod for an existing one.
    // O_NOFOLLOW makes the call fail when the file name is a symbolic link.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    const bool isPrivate = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return isPrivate;
}

std::string localNow(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64];
    if (localtime_r(&now, &local) == nullptr ||
        std::strftime(text, sizeof text, format, &local) == 0) {
        return "unknown time";
    }
    return text;
}

}  // namespace

bool initialize(bool console, const std::optional<std::filesystem::path>& logFile,
                const std::set<std::string>& categories, Level globalLevel, Level flushLevel,
                LoggingPolicy policy) {
    std::lock_guard lock(g_init_mutex);
    if (g_cxlog_sink) {
        return true;
    }
    const bool asynchronous = policy == LoggingPolicy::asynchronous;
    // Comes first, so a failure here leaves no sink and no worker thread behind.
    if (logFile && !preparePrivateFile(*logFile)) {
        return false;
    }
    try {
        if (asynchronous) {
            // The pool has to exist before createCategory, which passes it to each asynchronous
            // logger.
            spdlog::init_thread_pool(kQueueSize, 1);
            // Only the worker thread writes, so the sinks need no locks.
            g_cxlog_sink =
                makeFanOut<spdlog::details::null_mutex, spdlog::sinks::stdout_color_sink_st,
                           spdlog::sinks::basic_file_sink_st>(console, logFile);
        } else {
            g_cxlog_sink = makeFanOut<std::mutex, spdlog::sinks::stdout_color_sink_mt,
                                      spdlog::sinks::basic_file_sink_mt>(console, logFile);
        }
        if (logFile) {
            // The name must match kCrashFileName in CrashHandler.cpp, because configureCrashFile
            // takes only the folder from this path.
            path_to_stacktrace = logFile->parent_path() / "crash_stacktrace.log";
        } else {
            path_to_stacktrace.reset();
        }
        // A given category called "cxlog" or "assert" is already taken by the time the loop
        // reaches it, so the whole set-up fails.
        bool created = createCategory("cxlog", flushLevel, asynchronous) &&
                       createCategory("assert", flushLevel, asynchronous);
        for (auto it = categories.begin(); created && it != categories.end(); ++it) {
            created = createCategory(*it, flushLevel, asynchronous);
        }
        if (!created) {
            g_cxlog_sink.reset();
            path_to_stacktrace.reset();
            return false;
        }
        // set_level changes the loggers registered so far, so it has to follow the loop.
        spdlog::set_level(toSpdlog(globalLevel));
    } catch (...) {
        g_cxlog_sink.reset();
        path_to_stacktrace.reset();
        return false;
    }
    // The folder is opened before the handler is installed, so the first signal already finds it.
    internal::configureCrashFile(path_to_stacktrace);
    g_crash_handler = std::make_shared<CrashHandler>();
    log(Level::info, "cxlog", "initialized log at '{}', crash handler initialized: '{}'",
        localNow("%F %X"), g_crash_handler->loaded());
    return true;
}

bool shutdown() {
    std::lock_guard lock(g_init_mutex);
    if (!g_cxlog_sink) {
        return false;
    }
    try {
        spdlog::shutdown();  // the worker writes every queued record before it stops
    } catch (...) {
        return false;
    }
    g_cxlog_sink.reset();
    // The handler goes before the crash folder is closed, which keeps the folder usable as long as
    // a signal can be reported.
    g_crash_handler.reset();
    internal::configureCrashFile(std::nullopt);
    path_to_stacktrace.reset();
    return true;
}

std::optional<std::filesystem::path> crashFilePath() {
    std::lock_guard lock(g_init_mutex);
    return path_to_stacktrace;
}

// Only builds the path and creates nothing. The time takes 19 characters, for example "2024-01-02
// 13:45:10", and two starts in the same second get the same name.
std::filesystem::path logFilePath(const std::filesystem::path& home,
                                  std::chrono::system_clock::time_point start) {
    const std::time_t time = std::chrono::system_clock::to_time_t(start);
    std::tm local{};
    localtime_r(&time, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y-%m-%d %H:%M:%S", &local);
    return home / "Cofferix" / "CXCoreLogs" / (std::string(name) + ".txt");
}

namespace internal {

std::shared_ptr<spdlog::logger> findCategory(std::string_view name) noexcept {
    if (name.empty()) {
        return nullptr;  // the logging library's own default logger is not a category
    }
    try {
        return spdlog::get(std::string(name));
    } catch (...) {
        return nullptr;
    }
}

bool shouldLog(const spdlog::logger& logger, Level level) noexcept {
    return logger.should_log(toSpdlog(level));
}

void write(spdlog::logger& logger, Level level, std::string_view text) noexcept {
    try {
        logger.log(toSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
    } catch (...) {
    }
}

// log() asks this before formatting, so an entry costs no formatting while logging is not set up.
bool hasFallback() noexcept {
    return findCategory("cxlog") != nullptr;
}

void writeUndefined(std::string_view category, Level level, std::string_view text) noexcept {
    if (auto fallback = findCategory("cxlog")) {
        try {
            // Sent as a warning whatever the entry's own level, which appears as its number: an
            // error entry shows 4.
            fallback->log(spdlog::level::warn,
                          "ATTENTION! category '{}' not defined, log entry ({}): {}", category,
                          static_cast<int>(level), text);
        } catch (...) {
        }
    }
}

void drainBeforeAbort() noexcept {
    std::lock_guard lock(g_init_mutex);
    if (!g_cxlog_sink) {
        return;
    }
    try {
        spdlog::shutdown();
    } catch (...) {
    }
    g_cxlog_sink.reset();
    // The crash handler stays installed so the coming SIGABRT is still reported.
}

}  // namespace internal
}  // namespace cxlog
