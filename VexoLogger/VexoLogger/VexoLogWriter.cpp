/*
 * Sends finished log lines through one process-wide spdlog queue to a file sink, and hands out one
 * shared writer per folder and file naming. write() queues a line; drain() queues a flush behind
 * it and blocks until the sink has counted enough flushes. The queue and a mutex-guarded map of
 * writers are shared by the process, and drainLogs() walks that map at exit.
 */
#include "VexoLogger/VexoLogWriter.h"

#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "VexoLogger/internal/VexoLogFileSink.h"

namespace vexo {

namespace {

// The process's single logging queue: one worker, so lines leave in the order they were queued.
// Never destroyed: a log call may come until the very end.
const std::shared_ptr<spdlog::details::thread_pool>& loggingQueue() {
    static const auto* pool = new std::shared_ptr<spdlog::details::thread_pool>(
        std::make_shared<spdlog::details::thread_pool>(
            32768, 1, [] { ::prctl(PR_SET_NAME, "vexo.logging"); }));
    return *pool;
}

struct SharedWriters {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<VexoLogWriter>> byFolderAndName;
};

SharedWriters& sharedWriters() {
    // Left undestroyed like the queue, because the exit handler still locks the mutex and reads
    // the map.
    static auto* writers = new SharedWriters;
    return *writers;
}

}  // namespace

class VexoLogWriter::Impl {
public:
    Impl(std::shared_ptr<VexoLogFileManager> manager, LogFileLimits limits)
        : sink(std::make_shared<internal::VexoLogFileSink>(std::move(manager), limits)),
          logger(std::make_shared<spdlog::async_logger>("vexo", sink, loggingQueue(),
                                                        spdlog::async_overflow_policy::block)) {
        logger->set_level(spdlog::level::trace);
        // No line causes a flush by itself. drain() compares flushes asked for with flushes the
        // sink has seen, so an extra one would let a waiter return before its lines are written.
        logger->flush_on(spdlog::level::off);
    }

    std::shared_ptr<internal::VexoLogFileSink> sink;
    std::shared_ptr<spdlog::async_logger> logger;
    std::atomic<std::uint64_t> flushesAsked{0};
};

VexoLogWriter::VexoLogWriter(std::shared_ptr<VexoLogFileManager> manager, LogFileLimits limits)
    : m_impl(std::make_unique<Impl>(std::move(manager), limits)) {}

VexoLogWriter::~VexoLogWriter() {
    drain();
}

std::shared_ptr<VexoLogWriter> VexoLogWriter::shared(std::shared_ptr<VexoLogFileManager> manager,
                                                     LogFileLimits limits) {
    // Built before manager is moved from below. A zero character cannot occur in a path, so it
    // keeps the folder and the name from running together.
    const std::string key = manager->logsDirectory().value_or("").string() + '\0' +
                            bundleNameOrUnknown(*manager->bundle()) + ' ' +
                            manager->logFileNameSuffix();
    auto& writers = sharedWriters();
    std::lock_guard lock(writers.mutex);
    // Entries are not removed, so the map is empty at the first call and the handler is registered
    // once.
    if (writers.byFolderAndName.empty()) {
        std::atexit(drainLogs);
    }
    auto& writer = writers.byFolderAndName[key];
    if (!writer) {
        writer = std::make_shared<VexoLogWriter>(std::move(manager), limits);
    }
    return writer;
}

void VexoLogWriter::write(std::string_view line, bool asynchronous) {
    // Passed as a plain message, so braces in the line are not read as format fields.
    m_impl->logger->log(spdlog::level::info, line);
    if (!asynchronous) {
        drain();
    }
}

void VexoLogWriter::drain() {
    // Any flush that passes the sink after this count was taken was queued after our lines, and
    // the queue has one worker: so once the count is reached, they are written.
    const auto count = ++m_impl->flushesAsked;
    // If A takes 1 and B takes 2 but B's flush is queued first, that flush already releases A: it
    // was queued after A took its count, hence after A's lines.
    m_impl->logger->flush();
    m_impl->sink->waitForFlushes(count);
}

std::optional<LogFileInfo> VexoLogWriter::currentLogFileInfo() {
    // Asks the sink directly, past the queue: the file may be created by this call, and lines
    // still queued may not be in it yet.
    if (auto path = m_impl->sink->currentLogFile()) {
        return LogFileInfo{std::move(*path)};
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> VexoLogWriter::logsDirectory() const {
    return m_impl->sink->manager().logsDirectory();
}

void drainLogs() {
    // The pointers are copied under the lock and drained outside it, so shared() is not held up
    // while lines are written.
    std::vector<std::shared_ptr<VexoLogWriter>> writers;
    {
        auto& shared = sharedWriters();
        std::lock_guard lock(shared.mutex);
        for (const auto& [key, writer] : shared.byFolderAndName) {
            writers.push_back(writer);
        }
    }
    for (const auto& writer : writers) {
        writer->drain();
    }
}

}  // namespace vexo
