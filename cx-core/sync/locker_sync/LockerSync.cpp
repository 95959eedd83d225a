#include "locker_sync/LockerSync.h"

#include <fmt/format.h>
#include <malloc.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "SyncLog.h"
#include "context/LockerData.h"
#include "context/RemovePredecessors.h"
#include "cxcs/v1/Download.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Log.h"
#include "cxutil/Progress.h"
#include "cxutils/FileSystemCheck.h"
#include "cxutils/HandleException.h"
#include "icons/ThumbnailUpdate.h"
#include "icons_db/IconDB.h"
#include "progress/ProgressSubscriber.h"
#include "reconciler/Reconciler.h"
#include "reconciler/SnapshotUtils.h"
#include "reconciler/SyncResults.h"
#include "reconciler/TaskUtils.h"
#include "scheduler/Scheduler.h"
#include "sync/ExecutionTimer.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/common/LogId.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/read_only_overrides/ReadOnlyOverrides.h"
#include "transfer/FileTransaction.h"
#include "transfer/FileTransformation.h"

namespace cxcore::sync {

namespace {

bool isLocalFileTask(const TaskVariant& task) {
    return std::holds_alternative<cxsync::LocalTaskVariant>(task) && utils::isFile(task);
}

// Due when a local file task completed, or when the cache does not hold the tree's icons.
bool iconsDue(const TaskResults& results, const std::optional<cxsync::IconsReference>& cached,
              const std::optional<cxsync::IconsReference>& tree) {
    return std::any_of(results.completed.begin(), results.completed.end(), isLocalFileTask) ||
           cached != tree;
}

// A read-only member may not write the icons object: the cache only takes over what the tree
// names.
bool refreshIconCache(const std::shared_ptr<LockerData>& context,
                      const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorage) {
    const auto iconDb = context->getIconDB();
    const auto reference = context->getTreeIconsReference();
    if (iconDb->getReference() == reference) {
        return false;
    }
    const auto icons = getRemoteIcons(context, cloudStorage);
    // A stored icons object is never empty: nothing came means the download failed, and the
    // cache must not claim the tree's reference, or no later sync would fetch it again.
    if (reference && icons.empty()) {
        return false;
    }
    iconDb->wipeOut();
    if (reference) {
        iconDb->set(*reference, icons);
    }
    return true;
}

// The icon step never fails the sync: any error is logged and reported as no update.
bool updateIcons(const std::shared_ptr<LockerData>& context,
                 const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorage,
                 const TaskResults& results, bool readOnly) {
    try {
        if (readOnly) {
            return refreshIconCache(context, cloudStorage);
        }
        const auto cached = context->getIconDB()->getReference();
        if (!iconsDue(results, cached, context->getTreeIconsReference())) {
            return false;
        }
        return updateThumbnail(context, cloudStorage, cxutil::Progress::create());
    } catch (const CxCoreException& error) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "Unexpected exception happened when encrypting or uploading icons! Skipping "
                   "local icons. Error message: '{}'",
                   error.what());
    } catch (const std::exception& error) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "Unexpected std exception happened when encrypting or uploading "
                   "icons!Skipping local icons. Error message: '{}'",
                   error.what());
    }
    return false;
}

// Ends the local phase's journal transaction: kept once the tree step is through, undone when
// anything before that throws, so a tree that was never stored cannot leave journal records
// that make the next sync delete or undo the local changes.
class JournalDelay {
public:
    explicit JournalDelay(std::shared_ptr<cxsync::journal::DelayedJournal> journal)
        : m_journal(std::move(journal)) {}
    ~JournalDelay() {
        if (m_open) {
            rollback();
        }
    }
    JournalDelay(const JournalDelay&) = delete;
    JournalDelay& operator=(const JournalDelay&) = delete;

    void commit() {
        m_open = false;
        try {
            m_journal->commitDelayedChanges();
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void rollback() noexcept {
        m_open = false;
        try {
            m_journal->rollbackDelayedChanges();
        } catch (const std::exception& error) {
            cxlog::log(cxlog::Level::error, kSyncLog, "Failed to roll back the journal changes: {}",
                       error.what());
        }
    }

    std::shared_ptr<cxsync::journal::DelayedJournal> m_journal;
    bool m_open = true;
};

std::vector<cxfs::RelativePath> revertPaths(const std::vector<std::string>& files) {
    std::vector<cxfs::RelativePath> paths;
    paths.reserve(files.size());
    for (const auto& file : files) {
        cxfs::RelativePath path(file);
        // The root or the sync's own folder would be "an item without record" and be deleted
        // whole.
        if (path.empty() || cxsync::common::kCxSyncHiddenDirectory.isDescendantOrSelf(path)) {
            throw cxfs::FilesystemException(
                cxfs::FilesystemException::InvalidRelativePath,
                fmt::format("Invalid relative path '{}' (not a locker item)", file));
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace

void requireReadOnlyRole(ShareRole role) {
    if (role != ShareRole::readonly) {
        throw CxCoreException(CxCoreException::SupportedInReadOnlyMode,
                              "Sync is supported only in locker read-only mode");
    }
}

namespace {

// What a sync of a large locker frees (scan results, its tasks, the tree item's text) the
// allocator keeps resident in the arenas of the threads that made it, and the rest of the sync
// and the next one start from there: handed back to the system.
void releaseFreedMemory() {
    ::malloc_trim(0);
}

SyncResult syncOnce(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                    std::shared_ptr<LockerData> context,
                    std::shared_ptr<ProgressListener> listener) {
    const cxsync::ExecutionTimer timer(
        fmt::format("locker sync '{}'", context->lockerId().toString()));
    const auto lockerPath = context->lockerLocalPath();
    checkFileSystem(lockerPath);
    // Downloads of a run that was killed leave their temporary files in the staging folder.
    cxcs::v1::removeDownloadLeftovers(lockerPath / kTxnPath);

    const auto updates = discoverUpdates(lockerPath, context->getJournal(), context->getSyncTree());
    // The scan's own records died in the pool threads' arenas, which the transfers on this
    // thread never reuse.
    releaseFreedMemory();

    const auto reconciler = Reconciler::create();
    const auto transaction = FileTransaction::create(context, cloudStorage);
    const auto scheduler = Scheduler::create(reconciler, context, transaction);
    scheduler->addTasks(updates.remoteTasks);
    scheduler->addTasks(updates.localTasks);
    if (listener) {
        const auto subscriber = ProgressSubscriber::create(listener);
        subscriber->subscribeProgressListeners(updates.remoteTasks);
        subscriber->subscribeProgressListeners(updates.localTasks);
    }

    // The scheduler begins the delay between its two phases; it is ended here.
    const TaskResults results = scheduler->perform(updates.complete);
    JournalDelay delay(context->getDelayedJournal());

    const bool readOnly = context->shareRole() == ShareRole::readonly;
    const bool iconsUpdated = updateIcons(context, cloudStorage, results, readOnly);
    // The service refuses a read-only member's tree; the local phase only reverted changes.
    const ETag etag = readOnly ? context->treeEtag() : context->updateRemoteTree();
    delay.commit();

    context->getJournal()->clearUploadedRecordsCache();
    if (!readOnly) {
        removePredecessors(results.completed, context->getJournal(), *context, cloudStorage);
    }
    return transformResults(results, iconsUpdated, etag);
}

// A sync's large passing buffers (the tree's text and request body, megabytes at ten thousand
// files) go to mappings of their own, returned to the system when freed. Left to itself, glibc
// raises this threshold after the first such buffer is freed, and every later one stays resident
// in some thread's arena: at 10,000 files that kept the peak 20 MiB higher.
void mapLargeBuffersApart() {
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024); });
}

// Released once the sync's own objects are gone.
struct ReleaseFreedMemory {
    ReleaseFreedMemory() { mapLargeBuffersApart(); }
    ~ReleaseFreedMemory() { releaseFreedMemory(); }
};

}  // namespace

SyncResult lockerSync(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                      std::shared_ptr<LockerData> context,
                      std::shared_ptr<ProgressListener> listener) {
    const ReleaseFreedMemory release;
    return syncOnce(std::move(cloudStorage), std::move(context), std::move(listener));
}

SyncResultWithLoad lockerSyncWithLoad(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                                      std::shared_ptr<LockerData> context,
                                      std::shared_ptr<ProgressListener> listener,
                                      const std::vector<std::string>& onloadList,
                                      const std::vector<std::string>& offloadList) {
    const auto onloadIds = convertStringsToUuids(onloadList);
    const auto offloadIds = convertStringsToUuids(offloadList);
    const auto lockerPath = context->lockerLocalPath();
    auto onload =
        cxsync::setPinState(lockerPath, cxfs::PinState::Pinned, onloadIds, context->getJournal());
    auto offload = cxsync::setPinState(lockerPath, cxfs::PinState::Unpinned, offloadIds,
                                       context->getJournal());

    auto syncResult = lockerSync(std::move(cloudStorage), std::move(context), std::move(listener));
    return SyncResultWithLoad(std::move(syncResult), transformLoadResults(onload.successful),
                              transformLoadResults(std::move(onload.ignored)),
                              transformLoadResults(offload.successful),
                              transformLoadResults(std::move(offload.ignored)));
}

SyncResult lockerSyncForce(std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                           std::shared_ptr<LockerData> context,
                           std::shared_ptr<ProgressListener> listener,
                           const std::vector<std::string>& forceRevertList) {
    requireReadOnlyRole(context->shareRole());
    bool revertFailed = false;
    if (!forceRevertList.empty()) {
        const auto reverted =
            forceRevertFiles(context->lockerLocalPath(), context->getJournal(), forceRevertList);
        for (const auto& file : reverted.files) {
            if (file.error) {
                const auto id = cxsync::logId(std::nullopt);
                cxlog::log(cxlog::Level::warning, kSyncLog,
                           "Failed to revert file '{}' in read-only mode: {}", id,
                           file.error->code);
                cxsync::logPathOf(kSyncLog, id, file.path);
                revertFailed = true;
            }
        }
    }
    auto result = lockerSync(std::move(cloudStorage), std::move(context), std::move(listener));
    if (revertFailed) {
        result.error = utils::handleException(CxCoreException(
            CxCoreException::FailedToRevertFileInReadOnly, "Failed to revert file in read-only"));
    }
    return result;
}

ForceRevertResult forceRevertFiles(const cxfs::AbsolutePath& lockerLocalPath,
                                   std::shared_ptr<cxsync::journal::Journal> journal,
                                   std::vector<std::string> files) {
    auto paths = revertPaths(files);
    // Descending: whatever lies inside a folder is handled before the folder.
    std::sort(paths.begin(), paths.end(), std::greater<>());

    ForceRevertResult result({}, std::nullopt);
    for (const auto& path : paths) {
        try {
            if (!cxsync::overrideFileInReadOnly(lockerLocalPath, path, journal)) {
                throw CxCoreException(CxCoreException::FailedToRevertFileInReadOnly,
                                      "Failed to revert file in read-only");
            }
            result.files.emplace_back(path.utf8(), std::nullopt);
        } catch (const cxexception::CxException& error) {
            result.files.emplace_back(path.utf8(), utils::handleException(error));
        }
    }
    return result;
}

SetPinStateResult setPinState(const cxfs::AbsolutePath& lockerLocalPath,
                              std::shared_ptr<cxsync::journal::Journal> journal,
                              std::vector<std::string> nodeIds, cxfs::PinState pinState) {
    const auto ids = convertStringsToUuids(nodeIds);
    auto status = cxsync::setPinState(lockerLocalPath, pinState, ids, journal);
    return SetPinStateResult(transformLoadResults(status.successful),
                             transformLoadResults(std::move(status.ignored)), std::nullopt);
}

}  // namespace cxcore::sync
