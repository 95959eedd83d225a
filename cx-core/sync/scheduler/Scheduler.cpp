/*
 * Sorts the tasks of one sync into six lists, three for each side, and works through them remote
 * side first. addTasks fills the lists and has to run before perform, which walks them but does
 * not empty them. Every task runs inside guarded, so a caught exception ends that task alone. The
 * outcome gathers in one TaskResults, passed by reference from perform down to the single steps,
 * and performLocalTasks reads its errors back to decide whether removals may run.
 */
#include "scheduler/Scheduler.h"

#include <algorithm>
#include <exception>
#include <variant>

#include "SyncLog.h"
#include "context/LockerData.h"
#include "cxexception/CxException.h"
#include "cxlog/Log.h"
#include "cxutils/HandleException.h"
#include "reconciler/Reconciler.h"
#include "reconciler/TaskUtils.h"
#include "sync/common/LogId.h"
#include "sync/journal/DelayedJournal.h"
#include "transfer/FileTransaction.h"

namespace cxcore::sync {

namespace {

// Byte-wise on the path text: a parent is a prefix of its children, so it comes first.
template <typename Variant>
void sortByPath(std::vector<Variant>& tasks) {
    // Tasks with equal paths keep their given order, because the sort is stable. "a" sorts before
    // "a/b"; "a-b" falls between the two since '-' is a smaller byte than '/', which does no harm,
    // as a parent need not be directly followed by its children.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Variant& a, const Variant& b) {
        return utils::getPath(a).utf8() < utils::getPath(b).utf8();
    });
}

template <typename Variant>
void rerunNeeded(const Variant& task, TaskResults& results) {
    // The visitor is generic, so each alternative of either task variant has to point to an object
    // with nodeId(). The same id goes to both log calls, which ties the warning to the path entry.
    const auto id =
        std::visit([](const auto& t) { return "node " + t->nodeId().toString(); }, task);
    cxlog::log(cxlog::Level::warning, kSyncLog,
               "Failed to persist to filesystem. Sync needs to be rerun. '{}'", id);
    cxsync::logPathOf(kSyncLog, id, cxsync::toString(task));
    // Nothing here sets the flag back to true, so a single rerun request outlasts all later
    // successes.
    results.syncCompleted = false;
}

// Runs one task's steps; a failure becomes the task's error and the run goes on.
template <typename Steps>
void guarded(const TaskVariant& task, TaskResults& results, Steps&& steps) {
    try {
        // The steps add the task to `completed` as their last action, so a task that throws ends
        // up in `errors` and not in both lists.
        steps();
    } catch (const cxexception::CxException& error) {
        results.errors.push_back(TaskError{task, utils::handleException(error)});
    } catch (const std::exception& error) {
        results.errors.push_back(TaskError{task, utils::handleException(error)});
    }
}

// Removals, files and the rest (directories), each in the given order.
template <typename Removal, typename Variant>
void split(const std::vector<Variant>& tasks, std::vector<Variant>& directories,
           std::vector<Variant>& files, std::vector<Variant>& removals) {
    directories.clear();
    files.clear();
    removals.clear();
    for (const auto& task : tasks) {
        // Tested before isFile, so that removing a file lands among the removals and runs last,
        // not among the files.
        if (std::holds_alternative<Removal>(task)) {
            removals.push_back(task);
        } else if (utils::isFile(task)) {
            files.push_back(task);
        } else {
            directories.push_back(task);
        }
    }
}

// `errors` mixes both sides; the variant type held by the task tells which phase it failed in.
bool isLocal(const TaskError& error) {
    return std::holds_alternative<cxsync::LocalTaskVariant>(error.task);
}

}  // namespace

std::shared_ptr<Scheduler> Scheduler::create(std::shared_ptr<Reconciler> reconciler,
                                             std::shared_ptr<LockerData> lockerData,
                                             std::shared_ptr<FileTransaction> fileTransaction) {
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    return std::shared_ptr<Scheduler>(
        new Scheduler(std::move(reconciler), std::move(lockerData), std::move(fileTransaction)));
}

Scheduler::Scheduler(std::shared_ptr<Reconciler> reconciler, std::shared_ptr<LockerData> lockerData,
                     std::shared_ptr<FileTransaction> fileTransaction)
    : m_reconciler(std::move(reconciler)),
      m_lockerData(std::move(lockerData)),
      m_fileTransaction(std::move(fileTransaction)) {}

void Scheduler::addTasks(const std::vector<cxsync::RemoteTaskVariant>& tasks) {
    split<cxsync::RemoveRemoteTaskPtr>(tasks, m_remoteDirectoryTasks, m_remoteFileTasks,
                                       m_removeRemoteTasks);
}

void Scheduler::addTasks(const std::vector<cxsync::LocalTaskVariant>& tasks) {
    split<cxsync::RemoveLocalTaskPtr>(tasks, m_localDirectoryTasks, m_localFileTasks,
                                      m_removeLocalTasks);
}

TaskResults Scheduler::perform(bool syncCompleted) {
    TaskResults results;
    results.syncCompleted = syncCompleted;
    performRemoteTasks(results);
    // Remote persistence writes the journal directly; everything of the local phase joins one
    // transaction, so that it is kept only once the tree that publishes it has been stored.
    m_lockerData->getDelayedJournal()->initDelay();
    // The role is read once for the whole local phase, so all its tasks are judged alike;
    // performRemoteTask asks for it again with each task.
    performLocalTasks(m_lockerData->shareRole(), results);
    return results;
}

void Scheduler::performRemoteTasks(TaskResults& results) {
    // Directories alone need sorting: files start after the last directory, and removals keep the
    // order in which addTasks received them.
    sortByPath(m_remoteDirectoryTasks);
    for (const auto* list : {&m_remoteDirectoryTasks, &m_remoteFileTasks, &m_removeRemoteTasks}) {
        for (const auto& task : *list) {
            performRemoteTask(task, results);
        }
    }
}

void Scheduler::performLocalTasks(ShareRole role, TaskResults& results) {
    sortByPath(m_localDirectoryTasks);
    for (const auto* list : {&m_localDirectoryTasks, &m_localFileTasks}) {
        for (const auto& task : *list) {
            performLocalTask(task, role, results);
        }
    }
    // Remote failures are left out of the count: two remote errors and no local one give 0, and
    // the removals run. The count is taken once, before the loop below, so a removal that fails
    // does not hold back the next. Removals that are withheld appear neither in `completed` nor in
    // `errors`.
    const auto failed = std::count_if(results.errors.begin(), results.errors.end(), isLocal);
    if (failed > 0) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "local remove operations will be skipped, because '{}' local tasks failed",
                   failed);
        return;
    }
    for (const auto& task : m_removeLocalTasks) {
        performLocalTask(task, role, results);
    }
}

void Scheduler::performRemoteTask(const cxsync::RemoteTaskVariant& task, TaskResults& results) {
    guarded(task, results, [&] {
        const auto journal = m_lockerData->getJournal();
        const auto lockerPath = m_lockerData->lockerLocalPath();
        const bool readOnly = m_lockerData->shareRole() == ShareRole::readonly;
        // Runs before the pull, so an exception here also skips the transfer. A false result does
        // not: the file is still pulled, a rerun is requested, and the task counts as completed.
        const bool persisted =
            m_reconciler->persistToFilesystem(lockerPath, task, readOnly, journal);
        if (const auto* update = std::get_if<cxsync::UpdateRemoteTaskPtr>(&task);
            update && utils::isFile(**update)) {
            m_fileTransaction->pullFile(lockerPath, *update);
        }
        if (!persisted) {
            rerunNeeded(task, results);
        }
        results.completed.emplace_back(task);
    });
}

void Scheduler::performLocalTask(const cxsync::LocalTaskVariant& task, ShareRole role,
                                 TaskResults& results) {
    guarded(task, results, [&] {
        const auto lockerPath = m_lockerData->lockerLocalPath();
        // Any other role ends in handleMissingWritePermission below and pushes nothing.
        const bool mayWrite = role == ShareRole::owner || role == ShareRole::user;
        if (mayWrite) {
            // The push comes before persistToTreeMetaData, so a failed upload throws before the
            // tree is told of the file. Directories and other kinds of task transfer nothing and
            // go straight to persistence.
            if (const auto* add = std::get_if<cxsync::AddLocalTaskPtr>(&task);
                add && utils::isFile(**add)) {
                m_fileTransaction->pushFile(lockerPath, *add);
            } else if (const auto* modify = std::get_if<cxsync::ModifyLocalTaskPtr>(&task);
                       modify && utils::isFile(**modify)) {
                m_fileTransaction->pushFile(lockerPath, *modify);
            }
        }
        const bool persisted =
            mayWrite ? m_reconciler->persistToTreeMetaData(task, m_lockerData)
                     : m_reconciler->handleMissingWritePermission(lockerPath, task, m_lockerData);
        if (!persisted) {
            rerunNeeded(task, results);
        }
        results.completed.emplace_back(task);
    });
}

}  // namespace cxcore::sync
