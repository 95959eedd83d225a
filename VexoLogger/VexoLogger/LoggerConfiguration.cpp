/*
 * Holds two process-wide default levels and a table of per-bundle overrides, which the proxy
 * consults for each message it is asked to log. Lookups fall back to the defaults as they stand at
 * that moment, so a changed default reaches every bundle without an entry at once. The setters
 * report changes through Logger::shared(); the table posts its report to the caller's dispatch
 * queue.
 */
#include "VexoLogger/LoggerConfiguration.h"

#include <mutex>
#include <string>

#include "VexoLogger/Logger.h"
#include "dispatch/Queue.h"

namespace vexo {

namespace {

std::atomic<LogLevel> defaultFileLevel{LogLevel::verbose};
std::atomic<LogLevel> defaultConsoleLevel{LogLevel::off};

void setDefault(std::atomic<LogLevel>& variable, LogLevel level, const char* which,
                const char* function) {
    // The exchange stores the new level and returns the old one in one atomic step, so two threads
    // setting it at once each report the value they really replaced.
    const LogLevel old = variable.exchange(level);
    if (old == level) {
        return;
    }
    Logger::shared()->info(std::string("Default ") + which + " log level was changed from \"" +
                               text(old) + "\" to \"" + text(level) + "\"",
                           LogCall{.function = function});
}

std::string changeReport(const char* which, const std::string& bundle, LogLevel old,
                         LogLevel level) {
    return std::string(which) + " log level for bundle \"" + bundle + "\" was changed from \"" +
           text(old) + "\" to \"" + text(level) + "\"";
}

}  // namespace

LogLevel defaultFileVexoLogLevel() {
    return defaultFileLevel.load();
}

void setDefaultFileVexoLogLevel(LogLevel level) {
    setDefault(defaultFileLevel, level, "file", "defaultFileVexoLogLevel");
}

LogLevel defaultConsoleVexoLogLevel() {
    return defaultConsoleLevel.load();
}

void setDefaultConsoleVexoLogLevel(LogLevel level) {
    setDefault(defaultConsoleLevel, level, "console", "defaultConsoleVexoLogLevel");
}

LoggerConfigurationTable& LoggerConfigurationTable::shared() {
    // Created on first use and never deleted, so threads and static destructors still running at
    // exit can use the table.
    static auto* table = new LoggerConfigurationTable;
    return *table;
}

LoggerConfiguration LoggerConfigurationTable::operator[](
    const std::shared_ptr<const Bundle>& bundle) const {
    std::shared_lock lock(m_mutex);
    const auto found = m_entries.find(bundle.get());
    if (found != m_entries.end()) {
        return found->second.second;
    }
    return {defaultFileVexoLogLevel(), defaultConsoleVexoLogLevel()};
}

LogLevel LoggerConfigurationTable::fileLogLevel(const Bundle& bundle) const {
    std::shared_lock lock(m_mutex);
    const auto found = m_entries.find(&bundle);
    return found != m_entries.end() ? found->second.second.fileLogLevel : defaultFileVexoLogLevel();
}

void LoggerConfigurationTable::set(const std::shared_ptr<const Bundle>& bundle,
                                   LoggerConfiguration configuration) {
    LoggerConfiguration old{};
    {
        std::unique_lock lock(m_mutex);
        auto& entry = m_entries[bundle.get()];
        // A null first marks an entry that operator[] has just created; its old levels are then
        // the defaults. Setting exactly those levels reports nothing, but the entry stays and
        // shields the bundle from later changes of the defaults.
        old = entry.first
                  ? entry.second
                  : LoggerConfiguration{defaultFileVexoLogLevel(), defaultConsoleVexoLogLevel()};
        entry = {bundle, configuration};
    }
    if (old == configuration) {
        return;
    }
    dispatch::Queue* queue = dispatch::currentQueue();
    if (queue == nullptr) {
        return;
    }
    // Posted after the lock has ended, because logging reads this table again through
    // fileLogLevel. The name and both configurations are captured by value, so the task needs
    // nothing from the caller.
    queue->async([name = bundleNameOrUnknown(*bundle), old, configuration] {
        const LogCall call{.function = "subscript(_:)"};
        if (old.fileLogLevel != configuration.fileLogLevel) {
            Logger::shared()->info(
                changeReport("File", name, old.fileLogLevel, configuration.fileLogLevel), call);
        }
        if (old.consoleLogLevel != configuration.consoleLogLevel) {
            Logger::shared()->info(
                changeReport("Console", name, old.consoleLogLevel, configuration.consoleLogLevel),
                call);
        }
    });
}

}  // namespace vexo
