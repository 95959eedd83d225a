/*
 * Merges what the workers of a local scan report into one consistent list of tasks. changeDetected
 * files tasks under one mutex and uses usedNodeIds to notice a second claim on a node, which it
 * settles between the add/modify queue and the removal queue. ignoreChange withdraws a node's
 * queued tasks and marks the run incomplete. extractResult belongs after the scan has ended,
 * because it moves the queues out and decides from the two flags whether removals may go along.
 */
#include "sync/discovery/local/DetectLocalChangesState.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/SyncLog.h"
#include "sync/journal/Journal.h"

namespace cxsync {

namespace {

// The spelled-out return type matters: with a deduced one the lambda would return a copy, and this
// function a reference to a dead temporary. The reference lives only as long as the task, so
// changeDetected copies the id.
const cxuuid::NodeID& nodeIdOf(const AddModifyTaskVariant& task) {
    return std::visit([](const auto& t) -> const cxuuid::NodeID& { return t->nodeId(); }, task);
}

const cxuuid::NodeID& nodeIdOf(const LocalTaskVariant& task) {
    return std::visit([](const auto& t) -> const cxuuid::NodeID& { return t->nodeId(); }, task);
}

[[noreturn]] void throwReusedNode(const std::string& first, const std::string& second) {
    throw CxSyncException(
        SyncErrorType::cxSyncForbiddenReuseOfNodeID,
        fmt::format("NodeID was resused in two tasks '{}' -> '{}'", first, second));
}

}  // namespace

// Members are initialized in declaration order, which this relies on: lockerId is read from
// journal_ before the pointer is moved away, and the scan task manager is built from the finished
// root and journal members.
DetectLocalChangesState::DetectLocalChangesState(
    cxfs::AbsolutePath root_, std::shared_ptr<journal::Journal> journal_,
    std::set<cxfs::RelativePath> touchedFiles_,
    std::function<Sha1(const cxfs::AbsolutePath&)> hashContent_)
    : root(std::move(root_)),
      lockerId(journal_->lockerId()),
      journal(std::move(journal_)),
      scanTaskManager(std::make_shared<FilesystemScanTaskManager>(root, journal)),
      touchedFiles(std::move(touchedFiles_)),
      hashContent(std::move(hashContent_)) {}

// A linear search. changeDetected gets here only for an id claimed before, so the usual first
// claim costs just the set lookup.
cxutil::SparseQueue<AddModifyTaskVariant>::iterator DetectLocalChangesState::findTask(
    const cxuuid::NodeID& nodeId) {
    for (auto at = addModifyTasks.begin(); at != addModifyTasks.end(); ++at) {
        if (nodeIdOf(*at) == nodeId) {
            return at;
        }
    }
    return addModifyTasks.end();
}

cxutil::SparseQueue<RemoveLocalTaskPtr>::iterator DetectLocalChangesState::findRemoveTask(
    const cxuuid::NodeID& nodeId) {
    for (auto at = removeTasks.begin(); at != removeTasks.end(); ++at) {
        if ((*at)->nodeId() == nodeId) {
            return at;
        }
    }
    return removeTasks.end();
}

void DetectLocalChangesState::appendModify(const ModifyLocalTaskPtr& task) {
    addModifyTasks.emplace_back(task);
    // A moved folder's content is seen only by the next run.
    if (task->file_info.isDirectory()) {
        // Without this, files that went along with the folder would read as removed at their old
        // paths, and extractResult would send those removals out.
        complete = false;
    }
}

void DetectLocalChangesState::appendAdd(const cxfs::FileInfo& info,
                                        const std::optional<Sha1>& checksum,
                                        std::optional<UploadInfo> uploadInfo) {
    auto add = AddLocalTask::create(lockerId, root, info, checksum, std::move(uploadInfo));
    addModifyTasks.emplace_back(add);
    scanTaskManager->addNextTasks(add->file_info, false);
}

void DetectLocalChangesState::changeDetected(const LocalTaskVariant& task) {
    std::lock_guard lock(mutex);
    const auto nodeId = nodeIdOf(task);
    // The id is claimed before the kind of task is looked at, so a later task for the same node is
    // noticed even if this one is no longer queued.
    const bool fresh = usedNodeIds.insert(nodeId).second;

    if (const auto* add = std::get_if<AddLocalTaskPtr>(&task)) {
        if (!fresh) {
            throwReusedNode(toString(task), "unknown");
        }
        addModifyTasks.emplace_back(*add);
        scanTaskManager->addNextTasks((*add)->file_info, false);
        return;
    }
    if (const auto* remove = std::get_if<RemoveLocalTaskPtr>(&task)) {
        // A removal of a claimed node is dropped: either a task for the node was already recorded,
        // as when a moved file's new place was visited first, or ignoreChange reserved the node.
        if (fresh) {
            removeTasks.emplace_back(*remove);
        }
        return;
    }

    const auto& modify = std::get<ModifyLocalTaskPtr>(task);
    if (fresh) {
        appendModify(modify);
        return;
    }
    // A move: the old path's removal gives way to the modification.
    if (const auto removal = findRemoveTask(nodeId); removal != removeTasks.end()) {
        removeTasks.erase(removal);
        appendModify(modify);
        return;
    }
    const auto other = findTask(nodeId);
    // Claimed, yet nothing is queued: this happens after ignoreChange took the node's tasks out.
    // The modification is still recorded.
    if (other == addModifyTasks.end()) {
        appendModify(modify);
        return;
    }
    if (const auto* otherAdd = std::get_if<AddLocalTaskPtr>(&*other)) {
        throwReusedNode((*otherAdd)->toString(), modify->toString());
    }
    // Two entries claim the node: the one at the record's path keeps it, the other is new (and
    // may still reuse the cloud object).
    if (modify->pathChanged()) {
        appendAdd(modify->file_info, modify->checksum, modify->uploadInfo());
        return;
    }
    // Copies the shared pointer, since erasing the entry ends the life of what `other` refers to
    // while the task is still needed for the addition.
    const auto previous = std::get<ModifyLocalTaskPtr>(*other);
    addModifyTasks.erase(other);
    appendModify(modify);
    appendAdd(previous->file_info, previous->checksum, previous->uploadInfo());
}

void DetectLocalChangesState::ignoreChange(const std::optional<cxfs::FileInfo>& info) {
    std::lock_guard lock(mutex);
    complete = false;
    // With no entry there is no node to withdraw, so the flag has to hold back all removals of an
    // incomplete run.
    if (!info) {
        ignoredUnknownChange = true;
        return;
    }
    // An entry without an identity, or with one from another locker, claims no node here; it only
    // makes the run incomplete.
    if (!info->vexoId || info->vexoId->lockerId != lockerId) {
        return;
    }
    const auto& nodeId = info->vexoId->nodeId;
    // Reserving the id also covers tasks still to come: a removal of this node reported later is
    // no longer fresh and is dropped.
    usedNodeIds.insert(nodeId);
    if (const auto at = findTask(nodeId); at != addModifyTasks.end()) {
        addModifyTasks.erase(at);
    }
    if (const auto at = findRemoveTask(nodeId); at != removeTasks.end()) {
        removeTasks.erase(at);
    }
}

LocalChanges DetectLocalChangesState::extractResult() {
    std::lock_guard lock(mutex);
    std::vector<LocalTaskVariant> tasks;
    tasks.reserve(addModifyTasks.size() + removeTasks.size());
    for (auto& task : addModifyTasks) {
        // The queue's variant has two alternatives and the result's has three, so each pointer is
        // moved across by its own type.
        std::visit([&](auto& t) { tasks.emplace_back(std::move(t)); }, task);
    }
    // Removals go out only from a run that either deferred nothing, or found nothing else and
    // never lost sight of an entry: an entry left unseen may be a removed file's new place.
    if (complete || (!ignoredUnknownChange && tasks.empty())) {
        for (auto& task : removeTasks) {
            tasks.emplace_back(std::move(task));
        }
    }
    addModifyTasks.clear();
    removeTasks.clear();
    for (const auto& task : tasks) {
        cxlog::log(cxlog::Level::debug, kSyncLog, "Local task detected: '{}'", toString(task));
    }
    cxlog::log(cxlog::Level::info, kSyncLog, "'{}' local changes detected in '{}'", tasks.size(),
               lockerId.toString());
    return {std::move(tasks), std::move(pinStatePaths), complete};
}

void removeDetected(const journal::FileRecord& record, const DetectLocalChangesStatePtr& state) {
    state->changeDetected(RemoveLocalTask::create(state->lockerId, record));
}

void checkPinState(const FilesystemScanTask& entry, const cxfs::FileInfo& info,
                   const DetectLocalChangesStatePtr& state) {
    // touchedFiles never changes during the scan and is read without the lock; only the insertion
    // into the shared set needs it.
    if (entry.marked || state->touchedFiles.contains(entry.path)) {
        return;
    }
    if (info.needsOnloading() || info.needsOffloading()) {
        std::lock_guard lock(state->mutex);
        state->pinStatePaths.insert(entry.path);
    }
}

}  // namespace cxsync
