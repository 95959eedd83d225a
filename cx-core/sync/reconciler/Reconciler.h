#pragma once

#include <memory>
#include <mutex>

#include "cxfs/Path.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync::journal {
class Journal;
}

namespace cxcore::sync {

class LockerData;

// Applies the outcome of each task of one sync to the locker folder, the journal and the tree.
// All three operations take one lock for the whole step, so persistence steps never overlap,
// whatever thread calls them; a step must not call back into the reconciler. Nothing is caught:
// an exception of a step leaves it (the lock released) and reaches the scheduler.
// Each returns true when the step left the locker consistent, false when the sync must run again.
class Reconciler {
public:
    static std::shared_ptr<Reconciler> create();
    virtual ~Reconciler();
    Reconciler(const Reconciler&) = delete;
    Reconciler& operator=(const Reconciler&) = delete;

    // `readOnly`: the user may only read the locker.
    virtual bool persistToFilesystem(const cxfs::AbsolutePath& lockerPath,
                                     cxsync::RemoteTaskVariant task, bool readOnly,
                                     std::shared_ptr<cxsync::journal::Journal> journal);
    // Into the context's in-memory tree and delayed journal.
    virtual bool persistToTreeMetaData(cxsync::LocalTaskVariant task,
                                       std::shared_ptr<LockerData> lockerData);
    // Reverts a local change of a read-only locker, recorded in the context's delayed journal.
    virtual bool handleMissingWritePermission(const cxfs::AbsolutePath& lockerPath,
                                              cxsync::LocalTaskVariant task,
                                              std::shared_ptr<LockerData> lockerData);

protected:
    Reconciler();

private:
    std::mutex m_mutex;
};

}  // namespace cxcore::sync
