#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <shared_mutex>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/LogLevel.h"

namespace vexo {

struct LoggerConfiguration {
    LogLevel fileLogLevel;
    LogLevel consoleLogLevel;

    friend bool operator==(const LoggerConfiguration&, const LoggerConfiguration&) = default;
};

// The two process-wide defaults: the levels of every bundle without an entry in the table.
// Safe from any thread. A change is reported through Logger::shared() at info level.
LogLevel defaultFileVexoLogLevel();
void setDefaultFileVexoLogLevel(LogLevel level);
// Stored and reported only: no console log is written.
LogLevel defaultConsoleVexoLogLevel();
void setDefaultConsoleVexoLogLevel(LogLevel level);

// The process-wide table of per-bundle levels. Entries are never removed. Safe from any thread.
class LoggerConfigurationTable {
public:
    static LoggerConfigurationTable& shared();

    // The bundle's entry, or the defaults as they are now.
    LoggerConfiguration operator[](const std::shared_ptr<const Bundle>& bundle) const;
    // The level the proxy filters by: the entry's file level, or the default.
    LogLevel fileLogLevel(const Bundle& bundle) const;
    // Stores the entry, even an unchanged one; a change is reported on the writer's current
    // queue, later, and not at all on a thread that runs none.
    void set(const std::shared_ptr<const Bundle>& bundle, LoggerConfiguration configuration);

private:
    LoggerConfigurationTable() = default;

    mutable std::shared_mutex m_mutex;
    // Keyed by the bundle object; the table keeps its bundles alive, as entries stay.
    std::map<const Bundle*, std::pair<std::shared_ptr<const Bundle>, LoggerConfiguration>>
        m_entries;
};

}  // namespace vexo
