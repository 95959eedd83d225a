/*
 * Builds log records for a bundle and hands them to a proxy made at construction. Levels are not
 * kept in the logger but in a shared table under its bundle, so loggers of one bundle share them.
 * Each new logger announces itself through the shared logger, which is appLogger() unless another
 * was set.
 */
#include "VexoLogger/Logger.h"

#include <atomic>
#include <mutex>

#include "VexoLogger/EscapedText.h"
#include "VexoLogger/VexoLogMessage.h"
#include "VexoLogger/VexoLoggerFactory.h"
#include "dispatch/Queue.h"

namespace vexo {

namespace {

// The mutex guards the pointer only, not the logger behind it.
struct SharedLogger {
    std::mutex mutex;
    std::shared_ptr<Logger> logger;
};

SharedLogger& sharedLogger() {
    static auto* shared = new SharedLogger;
    return *shared;
}

VexoLogProxyProtocol& defaultProxy() {
    static auto* proxy = new std::shared_ptr<VexoLogProxyProtocol>(
        VexoLoggerFactory().makeProxy(std::make_shared<VexoLogFileManager>(Bundle::main(), "")));
    return **proxy;
}

}  // namespace

// The file manager is given the main bundle whatever `bundle` is; that one serves the records and
// the table.
Logger::Logger(std::shared_ptr<const Bundle> bundle, std::string logFileNameSuffix,
               std::optional<std::filesystem::path> logsDirectory, LogLevel fileLogLevel,
               LogLevel consoleLogLevel)
    : Logger(bundle,
             std::make_shared<VexoLogFileManager>(Bundle::main(), std::move(logFileNameSuffix),
                                                  std::move(logsDirectory)),
             fileLogLevel, consoleLogLevel) {}

Logger::Logger(std::shared_ptr<const Bundle> bundle, std::shared_ptr<VexoLogFileManager> manager,
               LogLevel fileLogLevel, LogLevel consoleLogLevel)
    : m_bundle(std::move(bundle)), m_proxy(VexoLoggerFactory().makeProxy(std::move(manager))) {
    // Default levels leave the table alone, so a logger made with them does not reset what was
    // configured for the bundle earlier.
    if (fileLogLevel != defaultFileVexoLogLevel() ||
        consoleLogLevel != defaultConsoleVexoLogLevel()) {
        auto& table = LoggerConfigurationTable::shared();
        // Changes the file level first with the console level as it stands; the second call then
        // changes the console level.
        table.set(m_bundle, {fileLogLevel, table[m_bundle].consoleLogLevel});
        table.set(m_bundle, {fileLogLevel, consoleLogLevel});
    }
    announce();
}

// Callers' text is escaped here, while announce() goes straight to logOwnText() to keep its own
// line breaks.
void Logger::log(LogLevel level, LogFlag flag, std::string message, LogCall call) {
    logOwnText(level, flag, escapedText(message), std::move(call));
}

void Logger::logOwnText(LogLevel level, LogFlag flag, std::string message, LogCall call) {
    const VexoLogMessage record(m_bundle, {.message = std::move(message),
                                           .level = level,
                                           .flag = flag,
                                           .context = call.context,
                                           .file = {},
                                           .function = std::move(call.function),
                                           .line = call.line,
                                           .tag = std::move(call.tag),
                                           .timestamp = call.timestamp});
    m_proxy->log(record, call.asynchronous);
}

LoggerConfiguration Logger::configuration() const {
    return LoggerConfigurationTable::shared()[m_bundle];
}

// Const because it changes the shared table, not this object.
void Logger::setConfiguration(LoggerConfiguration configuration) const {
    LoggerConfigurationTable::shared().set(m_bundle, configuration);
}

std::optional<std::filesystem::path> Logger::logsDirectory() const {
    return m_proxy->fileLogger().logsDirectory();
}

std::shared_ptr<Logger> Logger::shared() {
    auto& shared = sharedLogger();
    std::lock_guard lock(shared.mutex);
    // The pointer made here owns nothing: it has an empty owner and just points at appLogger(),
    // which is never destroyed.
    if (!shared.logger) {
        // The same bundle, folder and levels as appLogger, so the same logger: a second one would
        // only announce itself into the same file again.
        shared.logger = std::shared_ptr<Logger>(std::shared_ptr<Logger>(), &appLogger());
    }
    return shared.logger;
}

// Passing null makes the next shared() fall back to appLogger(). Pointers already handed out are
// unaffected.
void Logger::setShared(std::shared_ptr<Logger> logger) {
    auto& shared = sharedLogger();
    std::lock_guard lock(shared.mutex);
    shared.logger = std::move(logger);
}

// Asks the default proxy, so a logger given to setShared() has no influence on the answer.
std::optional<std::filesystem::path> Logger::logFileURL() {
    if (auto file = defaultProxy().fileLogger().currentLogFileInfo()) {
        return file->filePath;
    }
    return std::nullopt;
}

void Logger::announce() {
    std::string text = "New logger instance:";
    // One entry over several lines: only the logger's own breaks remain unescaped.
    const auto piece = [&text](const std::string& next) {
        text += "\n\t";
        text += escapedText(next);
    };
    if (m_bundle->infoDictionary()) {
        std::string about;
        // Each part is optional; with all three the line reads like "Bundle: Name, Version: 1.2
        // Build: 7 ".
        if (auto name = bundleName(*m_bundle)) {
            about += "Bundle: " + *name + ", ";
        }
        if (auto version = m_bundle->infoValue("CFBundleShortVersionString")) {
            about += "Version: " + *version + " ";
        }
        if (auto build = m_bundle->infoValue("CFBundleVersion")) {
            about += "Build: " + *build + " ";
        }
        if (!about.empty()) {
            piece(about);
        }
    }
    // Qualified because the local string hides the function. The levels are read after the
    // constructor has stored them.
    piece("File log level: " + vexo::text(configuration().fileLogLevel));
    // Asking for the current file may create it, so this is done for the main bundle only.
    if (m_bundle->isMain()) {
        const auto file = m_proxy->fileLogger().currentLogFileInfo();
        piece("Log file: " + (file ? file->filePath.string() : std::string("Unknown")));
    }
    // Off any dispatch queue there is no announcement.
    if (dispatch::Queue* queue = dispatch::currentQueue()) {
        // Queued, not called directly: shared() may be creating appLogger() with its mutex held,
        // and a direct call would lock it again. The block holds only the text, so this logger may
        // be gone when it runs.
        queue->async([text = std::move(text)] {
            Logger::shared()->logOwnText(LogLevel::info, LogFlag::info, text,
                                         LogCall{.function = "", .line = 0});
        });
    }
}

Logger& appLogger() {
    // Never deleted, so references and the pointer from shared() stay valid until the process
    // ends.
    static auto* logger = new Logger(Bundle::main(), "", std::nullopt, defaultFileVexoLogLevel(),
                                     defaultConsoleVexoLogLevel());
    return *logger;
}

}  // namespace vexo
