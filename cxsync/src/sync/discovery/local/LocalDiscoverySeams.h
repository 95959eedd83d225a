#pragma once

#include <functional>
#include <memory>
#include <set>

#include "async/Scheduler.h"
#include "cxfs/Path.h"
#include "sync/Types.h"
#include "sync/discovery/local/DiscoverLocalUpdates.h"
#include "sync/scan/FilesystemScanTaskManager.h"

namespace cxsync {

// Where tests and benchmarks reach into a local scan. Empty members take what the scan uses.
struct LocalDiscoverySeams {
    // The pool the scan runs on; the default pool when null. Must outlive the run.
    async::threadpool_scheduler* pool = nullptr;
    // Reads a file's content for its SHA-1 (cxfs::calculateSha1).
    std::function<Sha1(const cxfs::AbsolutePath&)> hashContent;
    // Runs around the detection of each entry: must call `detect` once (or throw instead).
    std::function<void(const FilesystemScanTask& entry, const std::function<void()>& detect)>
        aroundEntry;
};

async::task<LocalChanges> discoverLocalUpdates(const cxfs::AbsolutePath& root,
                                               const std::set<cxfs::RelativePath>& touchedFiles,
                                               std::shared_ptr<journal::Journal> journal,
                                               const LocalDiscoverySeams& seams);

}  // namespace cxsync
