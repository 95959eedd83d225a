#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

#include "cxfs/FileInfo.h"
#include "cxfs/Path.h"
#include "cxutil/SparseQueue.h"
#include "cxuuid/Uuid.h"
#include "sync/Types.h"
#include "sync/discovery/local/DiscoverLocalUpdates.h"
#include "sync/journal/Records.h"
#include "sync/scan/FilesystemScanTaskManager.h"
#include "sync/tasks/TaskVariants.h"

namespace cxsync {

namespace journal {
class Journal;
}

using AddModifyTaskVariant = std::variant<AddLocalTaskPtr, ModifyLocalTaskPtr>;

// What the workers of one local scan share: the queue of entries still to scan and the tasks
// collected so far. One journal node gives rise to at most one collected task: a move (a removal
// of the old path and a modification at the new one, both of the old node) keeps only the
// modification; two modifications of one node become one modification and one addition.
//
// Thread safety: the collecting members take `mutex`; while holding it they may list a folder,
// query the journal and take the scan task manager's lock, never the reverse. `root`, `lockerId`,
// `journal`, `scanTaskManager`, `touchedFiles` and `hashContent` are fixed before the workers
// start.
class DetectLocalChangesState {
public:
    // Queues the members of `root` (see FilesystemScanTaskManager for what it throws).
    DetectLocalChangesState(cxfs::AbsolutePath root, std::shared_ptr<journal::Journal> journal,
                            std::set<cxfs::RelativePath> touchedFiles,
                            std::function<Sha1(const cxfs::AbsolutePath&)> hashContent);
    DetectLocalChangesState(const DetectLocalChangesState&) = delete;
    DetectLocalChangesState& operator=(const DetectLocalChangesState&) = delete;

    // Records a detected task. Throws CxSyncException 37 when an addition meets a node already
    // claimed, or a modification meets an addition of its node (the state is left unchanged), and
    // the listing errors of an added folder, after the task was recorded.
    void changeDetected(const LocalTaskVariant& task);
    // Records a change that is left for a later run; `info` when the entry is known.
    void ignoreChange(const std::optional<cxfs::FileInfo>& info);
    // Hands everything collected over once and empties the state: the tasks (removals only when
    // nothing was deferred, or when nothing else was found and no unknown change was ignored),
    // the pin-state paths and whether the run deferred nothing.
    LocalChanges extractResult();

    const cxfs::AbsolutePath root;
    const cxuuid::LockerID lockerId;
    const std::shared_ptr<journal::Journal> journal;
    const std::shared_ptr<FilesystemScanTaskManager> scanTaskManager;
    const std::set<cxfs::RelativePath> touchedFiles;
    const std::function<Sha1(const cxfs::AbsolutePath&)> hashContent;

    std::mutex mutex;
    std::set<cxuuid::NodeID> usedNodeIds;
    cxutil::SparseQueue<AddModifyTaskVariant> addModifyTasks;
    cxutil::SparseQueue<RemoveLocalTaskPtr> removeTasks;
    std::set<cxfs::RelativePath> pinStatePaths;
    bool ignoredUnknownChange = false;
    bool complete = true;

private:
    // The first live entry whose task claims `nodeId`. Under `mutex`.
    cxutil::SparseQueue<AddModifyTaskVariant>::iterator findTask(const cxuuid::NodeID& nodeId);
    cxutil::SparseQueue<RemoveLocalTaskPtr>::iterator findRemoveTask(const cxuuid::NodeID& nodeId);
    void appendModify(const ModifyLocalTaskPtr& task);
    void appendAdd(const cxfs::FileInfo& info, const std::optional<Sha1>& checksum,
                   std::optional<UploadInfo> uploadInfo);
};

using DetectLocalChangesStatePtr = std::shared_ptr<DetectLocalChangesState>;

// Records the removal of the record's entry.
void removeDetected(const journal::FileRecord& record, const DetectLocalChangesStatePtr& state);
// Records the entry's path when its pin state asks for its content to be loaded or offloaded,
// unless remote changes touch it.
void checkPinState(const FilesystemScanTask& entry, const cxfs::FileInfo& info,
                   const DetectLocalChangesStatePtr& state);

}  // namespace cxsync
