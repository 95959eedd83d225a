#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogFileManager.h"
#include "support/TempDir.h"

// Every test process runs in the zone "CET-1" (+0100, no summer time) and with its own caches
// folder, so the default log folder never is the user's.
namespace vexotest {

// A wall clock that moves only when told to; starts at 2025-01-31 08:15:02.125 UTC.
class ManualClock {
public:
    vexo::Timestamp now() const {
        return vexo::Timestamp(vexo::Timestamp::duration(m_now->load()));
    }
    void advance(std::chrono::milliseconds by) {
        *m_now += std::chrono::duration_cast<vexo::Timestamp::duration>(by).count();
    }
    vexo::VexoLogFileManager::Clock function() const {
        return [now = m_now] { return vexo::Timestamp(vexo::Timestamp::duration(now->load())); };
    }

private:
    std::shared_ptr<std::atomic<vexo::Timestamp::rep>> m_now =
        std::make_shared<std::atomic<vexo::Timestamp::rep>>(
            std::chrono::duration_cast<vexo::Timestamp::duration>(
                std::chrono::sys_days(std::chrono::year(2025) / 1 / 31).time_since_epoch() +
                std::chrono::hours(8) + std::chrono::minutes(15) + std::chrono::seconds(2) +
                std::chrono::milliseconds(125))
                .count());
};

std::vector<std::string> lines(const std::filesystem::path& file);
// The names of the files in the folder, sorted.
std::vector<std::string> fileNames(const std::filesystem::path& folder);

// Makes a test logger over a fresh folder the module's own logger (reports and announcements go
// there) for the scope, with the main queue's pending posts run first.
class SharedLoggerScope {
public:
    SharedLoggerScope();
    ~SharedLoggerScope();

    // Runs the main queue's posts and writes out the logs; then the lines written since the
    // scope began.
    std::vector<std::string> writtenLines();

private:
    cxtest::TempDir m_folder;
    std::shared_ptr<vexo::Logger> m_previous;
    std::shared_ptr<vexo::Logger> m_logger;
    std::size_t m_seen = 0;
};

}  // namespace vexotest
