#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "async/Task.h"
#include "sync/scan/FilesystemScanTaskManager.h"

namespace cxsync {

// Runs a scan to its end on the pool: `visit` gets every task the manager hands out, at most
// kMaxRunningTasks at once, and decides (through addNextTasks) which directories to descend into.
// Whatever way a visit ends, its slot is handed back, so the scan always drains: a visit that
// throws is reported to `onFailure` (which must not throw; what it throws is dropped) and the
// rest of the queue is still scanned. The returned task is ready when nothing is in flight and
// the queue is empty; it fails only when the manager itself fails.
async::task<void> runFilesystemScan(
    std::shared_ptr<FilesystemScanTaskManager> manager,
    std::function<void(const FilesystemScanTask&)> visit,
    std::function<void(const FilesystemScanTask&, std::exception_ptr)> onFailure,
    async::threadpool_scheduler& pool = async::default_threadpool_scheduler());

}  // namespace cxsync
