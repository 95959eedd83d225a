#include "sync/scan/FilesystemScan.h"

#include <utility>
#include <vector>

namespace cxsync {

namespace {

struct ScanRun {
    std::shared_ptr<FilesystemScanTaskManager> manager;
    std::function<void(const FilesystemScanTask&)> visit;
    std::function<void(const FilesystemScanTask&, std::exception_ptr)> onFailure;
    async::threadpool_scheduler& pool;
};

// Hands back the slot of the step that asks and starts the batch that the manager gives out;
// each entry of it continues with the next batch of its own.
async::task<void> scheduleNextScanTasks(const std::shared_ptr<ScanRun>& run) {
    auto batch = run->manager->tasks();
    if (batch.empty()) {
        return async::make_task();
    }
    std::vector<async::task<void>> chains;
    chains.reserve(batch.size());
    for (auto& task : batch) {
        // Shared by the visit and its continuation: a task carries its record and file
        // information, too much to copy twice per entry.
        auto entry = std::make_shared<const FilesystemScanTask>(std::move(task));
        auto visited = async::spawn(run->pool, [run, entry] { run->visit(*entry); });
        chains.push_back(visited.then(run->pool, [run, entry](async::task<void> done) {
            try {
                done.get();
            } catch (...) {
                try {
                    run->onFailure(*entry, std::current_exception());
                } catch (...) {
                    // The slot must be handed back below whatever the handler does.
                }
            }
            return scheduleNextScanTasks(run);
        }));
    }
    return async::when_all(std::move(chains)).then(run->pool, [](std::vector<async::task<void>>) {
    });
}

}  // namespace

async::task<void> runFilesystemScan(
    std::shared_ptr<FilesystemScanTaskManager> manager,
    std::function<void(const FilesystemScanTask&)> visit,
    std::function<void(const FilesystemScanTask&, std::exception_ptr)> onFailure,
    async::threadpool_scheduler& pool) {
    auto run = std::make_shared<ScanRun>(
        ScanRun{std::move(manager), std::move(visit), std::move(onFailure), pool});
    return async::spawn(pool, [run] { return scheduleNextScanTasks(run); });
}

}  // namespace cxsync
