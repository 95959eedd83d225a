#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/CXCoreSyncResult.h"
#include "rx/Observable.h"
#include "storage/records/CloudFileModel.h"

namespace cofferix {

class Locker;

// Runs the syncs of one cloud locker: sets the pin states of the handed files, reverts the handed
// results and syncs, on its own queue.
class LockerSyncRunning {
public:
    // Told the run's progress as a whole percentage, from the runner's thread.
    using ProgressListener = std::function<void(int percentage)>;

    virtual ~LockerSyncRunning() = default;
    // One result, or an error when the run could not start or a step before it failed.
    virtual rx::Observable<CXCoreSyncResult> sync(
        const std::vector<CloudFileModel>& onloadedFiles,
        const std::vector<CloudFileModel>& offloadedFiles,
        const std::vector<CXCoreSyncFileResult>& filesToRevert, ProgressListener listener) = 0;
};

// Makes a locker's runner on its first sync; empty, or none made, while no locker syncs.
using LockerSyncRunnerFactory = std::function<std::shared_ptr<LockerSyncRunning>(const Locker&)>;

// Keeps each locker's last sync outcome, from which its sync state is derived.
class LockerSyncResultsStoring {
public:
    virtual ~LockerSyncResultsStoring() = default;
    virtual void update(const CXCoreSyncResult& result, const QString& lockerId) = 0;
};

// Queues a sync of a cloud locker; the starter runs it on its next tick. Main thread.
class CloudLockerSyncRequesting {
public:
    virtual ~CloudLockerSyncRequesting() = default;
    virtual void requestLockerSync(const std::shared_ptr<Locker>& locker, bool showPendingStatus,
                                   const std::vector<CXCoreSyncFileResult>& filesToRevert,
                                   bool priority) = 0;
};

}  // namespace cofferix
