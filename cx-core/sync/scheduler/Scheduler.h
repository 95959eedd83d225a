#pragma once

#include <memory>
#include <vector>

#include "cxrecords/LockerItem.h"
#include "scheduler/TaskResults.h"
#include "sync/tasks/TaskVariants.h"

namespace cxcore::sync {

class FileTransaction;
class LockerData;
class Reconciler;

// Carries out the tasks discovery found for one sync of one locker, one after another: all
// remote tasks before all local ones; on each side the directories first (a parent before its
// children), then the files, then the removals. A remote task is persisted, then (a file) pulled;
// a local task is pushed (a file, when the user may write), then persisted, or reverted on a
// read-only locker. One task's failure is recorded and the next goes on; local removals are
// withheld when any local task failed.
//
// One per sync, used by one thread; no lock.
class Scheduler {
public:
    static std::shared_ptr<Scheduler> create(std::shared_ptr<Reconciler> reconciler,
                                             std::shared_ptr<LockerData> lockerData,
                                             std::shared_ptr<FileTransaction> fileTransaction);

    // Replace the lists of the side, keeping the given order within each list.
    void addTasks(const std::vector<cxsync::RemoteTaskVariant>& tasks);
    void addTasks(const std::vector<cxsync::LocalTaskVariant>& tasks);

    // `syncCompleted` is what discovery reported; it is cleared when a step asks for a rerun.
    // Between the two phases the context's delayed journal begins its delay: the local phase's
    // journal writes stay pending until the caller commits them (the tree step did not throw) or
    // rolls them back. Throws only when the delay cannot begin (SQLite::Exception, or a delay
    // already active); the remote phase stays done then and no local task has run.
    TaskResults perform(bool syncCompleted);

private:
    Scheduler(std::shared_ptr<Reconciler> reconciler, std::shared_ptr<LockerData> lockerData,
              std::shared_ptr<FileTransaction> fileTransaction);

    void performRemoteTasks(TaskResults& results);
    void performLocalTasks(ShareRole role, TaskResults& results);
    void performRemoteTask(const cxsync::RemoteTaskVariant& task, TaskResults& results);
    void performLocalTask(const cxsync::LocalTaskVariant& task, ShareRole role,
                          TaskResults& results);

    std::shared_ptr<Reconciler> m_reconciler;
    std::shared_ptr<LockerData> m_lockerData;
    std::shared_ptr<FileTransaction> m_fileTransaction;
    std::vector<cxsync::RemoteTaskVariant> m_remoteDirectoryTasks;
    std::vector<cxsync::RemoteTaskVariant> m_remoteFileTasks;
    std::vector<cxsync::RemoteTaskVariant> m_removeRemoteTasks;
    std::vector<cxsync::LocalTaskVariant> m_localDirectoryTasks;
    std::vector<cxsync::LocalTaskVariant> m_localFileTasks;
    std::vector<cxsync::LocalTaskVariant> m_removeLocalTasks;
};

}  // namespace cxcore::sync
