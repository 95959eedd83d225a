/*
 * Runs a local scan on a thread pool and turns its shared state into the result. The caller's
 * thread checks the journal and builds the state, so errors up to there are thrown directly, while
 * later ones arrive through the returned task. detectChanges then visits the entries on the pool,
 * and a continuation extracts the result once all visits have ended. The closures share ownership
 * of the state, which keeps it alive after discoverLocalUpdates has returned.
 */
#include "sync/discovery/local/DiscoverLocalUpdates.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "cxfs/FileOperations.h"
#include "cxlog/Log.h"
#include "sync/ExecutionTimer.h"
#include "sync/SyncLog.h"
#include "sync/common/LogId.h"
#include "sync/discovery/local/DetectChange.h"
#include "sync/discovery/local/DetectLocalChangesState.h"
#include "sync/discovery/local/LocalDiscoverySeams.h"
#include "sync/scan/FilesystemScan.h"

namespace cxsync {

namespace {

// An exception_ptr can only be inspected by rethrowing it. Anything not derived from
// std::exception gets a fixed text, so nothing escapes from the failure handler this way.
std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorKind(e);
    } catch (...) {
        return "unknown error";
    }
}

using AroundEntry = decltype(LocalDiscoverySeams::aroundEntry);

// The parallel walk of the whole folder, at most eight entries at a time. An entry that fails
// is left for the next run as an unknown change: what it did not do (queue a folder's members,
// record its task) may hide the new place of a file whose old place reads as removed.
async::task<void> detectChanges(const DetectLocalChangesStatePtr& state, AroundEntry aroundEntry,
                                async::threadpool_scheduler& pool) {
    cxlog::log(cxlog::Level::info, kSyncLog, "Start to detect local changes in '{}'",
               state->lockerId.toString());
    logPathOf(kSyncLog, state->lockerId.toString(), state->root.utf8());
    // Captures by value, because the scan calls it on the pool after detectChanges has returned
    // its task.
    auto visit = [state, aroundEntry = std::move(aroundEntry)](const FilesystemScanTask& entry) {
        if (aroundEntry) {
            aroundEntry(entry, [&] { detectChange(entry, state); });
        } else {
            detectChange(entry, state);
        }
    };
    auto onFailure = [state](const FilesystemScanTask& entry, std::exception_ptr error) {
        // The error line names the entry only by this id; the path is logged separately under the
        // same id.
        const auto id = logId(std::nullopt);
        cxlog::log(cxlog::Level::error, kSyncLog,
                   "could not detect local changes of '{}', left for the next run: '{}'", id,
                   errorText(error));
        logPathOf(kSyncLog, id, entry.path.utf8());
        state->ignoreChange(std::nullopt);
    };
    return runFilesystemScan(state->scanTaskManager, std::move(visit), std::move(onFailure), pool);
}

}  // namespace

async::task<LocalChanges> discoverLocalUpdates(const cxfs::AbsolutePath& root,
                                               const std::set<cxfs::RelativePath>& touchedFiles,
                                               std::shared_ptr<journal::Journal> journal) {
    return discoverLocalUpdates(root, touchedFiles, std::move(journal), LocalDiscoverySeams{});
}

async::task<LocalChanges> discoverLocalUpdates(const cxfs::AbsolutePath& root,
                                               const std::set<cxfs::RelativePath>& touchedFiles,
                                               std::shared_ptr<journal::Journal> journal,
                                               const LocalDiscoverySeams& seams) {
    // Has to come before the state is built, whose constructor dereferences the journal.
    if (!journal) {
        throw std::invalid_argument("local change discovery needs a journal");
    }
    auto timer = std::make_shared<ExecutionTimer>("local change detection");
    auto hashContent = seams.hashContent;
    if (!hashContent) {
        hashContent = [](const cxfs::AbsolutePath& path) { return cxfs::calculateSha1(path); };
    }
    // The constructor already lists the root folder, so a root that cannot be listed throws here
    // and no task is created.
    auto state = std::make_shared<DetectLocalChangesState>(root, std::move(journal), touchedFiles,
                                                           std::move(hashContent));
    auto& pool = seams.pool != nullptr ? *seams.pool : async::default_threadpool_scheduler();
    // The reference capture of `pool` binds to the scheduler itself, not to the local name, so it
    // stays valid as long as the scheduler does. `mutable` allows aroundEntry to be moved on.
    auto scanned = async::spawn(pool, [state, aroundEntry = seams.aroundEntry, &pool]() mutable {
        return detectChanges(state, std::move(aroundEntry), pool);
    });
    // Taking the finished task instead of its value makes the continuation run after a failure
    // too; get() then rethrows the error, which is logged and passed on to the caller's task.
    return scanned.then(pool, [state, timer](async::task<void> done) mutable -> LocalChanges {
        try {
            done.get();
        } catch (const std::exception& e) {
            cxlog::log(cxlog::Level::error, kSyncLog, "detect local changes in '{}' failed: '{}'",
                       state->lockerId.toString(), errorKind(e));
            throw;
        }
        auto result = state->extractResult();
        // Released before the result is handed over, so that this closure no longer holds the
        // journal or the timer when a waiting caller resumes.
        state.reset();
        timer.reset();
        return result;
    });
}

}  // namespace cxsync
