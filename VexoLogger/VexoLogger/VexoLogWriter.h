#pragma once

#include <memory>
#include <string_view>

#include "VexoLogger/FileLoggerProtocol.h"
#include "VexoLogger/LogFileLimits.h"
#include "VexoLogger/VexoLogFileManager.h"

namespace vexo {

namespace internal {
class VexoLogFileSink;
}

// The one writer of a log folder: finished lines go through the process's single logging queue
// (one worker) to the file sink, which rolls, deletes old files and continues the newest one.
// Every member is safe from any thread.
class VexoLogWriter final : public FileLoggerProtocol {
public:
    explicit VexoLogWriter(std::shared_ptr<VexoLogFileManager> manager, LogFileLimits limits = {});
    ~VexoLogWriter() override;
    VexoLogWriter(const VexoLogWriter&) = delete;
    VexoLogWriter& operator=(const VexoLogWriter&) = delete;

    // The writer of the manager's folder and names for the whole run: the first caller's manager
    // and limits make it, later ones share it, so one file is never written by two writers.
    static std::shared_ptr<VexoLogWriter> shared(std::shared_ptr<VexoLogFileManager> manager,
                                                 LogFileLimits limits = {});

    // Queues the line (a line break is added unless it ends with one). Asynchronous: returns at
    // once; otherwise returns once the line, and everything queued before it, is written.
    void write(std::string_view line, bool asynchronous = true);
    // Returns once everything queued before the call is written.
    void drain();

    std::optional<LogFileInfo> currentLogFileInfo() override;
    std::optional<std::filesystem::path> logsDirectory() const override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes out what every shared writer still holds: for QCoreApplication::aboutToQuit. Also runs
// at normal process exit.
void drainLogs();

}  // namespace vexo
