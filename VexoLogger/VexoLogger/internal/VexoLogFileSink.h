#pragma once

#include <spdlog/sinks/base_sink.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "VexoLogger/LogFileLimits.h"
#include "VexoLogger/VexoLogFileManager.h"

namespace vexo::internal {

// Writes each payload as it is, as one line, into the current log file of the manager's folder:
// continues the newest file at start when it is below both limits, closes a file at the size or
// age limit, starts the next one (" 1", " 2", ... before ".log" when the name is taken) and then
// deletes the oldest files beyond the count and the total size, never the one being written.
// Folders are made 0700, files 0600. Failures go once to standard error and never further.
class VexoLogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    VexoLogFileSink(std::shared_ptr<VexoLogFileManager> manager, LogFileLimits limits);

    // The file being written, opened or created now when there is none.
    std::optional<std::filesystem::path> currentLogFile();
    // Waits until `count` flushes have passed through the sink.
    void waitForFlushes(std::uint64_t count);

    const VexoLogFileManager& manager() const { return *m_manager; }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override;

private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool ensureOpenFile();
    bool isClosed() const;
    bool continueNewestFile();
    bool createNewFile();
    void deleteOldFiles();
    void useFile(std::FILE* file, std::filesystem::path path, std::uint64_t size);
    void reportOnce(const std::string& what);

    std::shared_ptr<VexoLogFileManager> m_manager;
    LogFileLimits m_limits;
    std::unique_ptr<std::FILE, CloseFile> m_file;
    std::filesystem::path m_path;
    std::uint64_t m_size = 0;
    Timestamp m_created;
    bool m_started = false;
    bool m_reported = false;

    std::mutex m_flushMutex;
    std::condition_variable m_flushed;
    std::uint64_t m_flushes = 0;
};

}  // namespace vexo::internal
