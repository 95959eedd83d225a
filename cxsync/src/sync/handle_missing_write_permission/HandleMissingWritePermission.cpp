/*
 * Reverts a local change in a locker the user may not write to, by bringing the journal's recorded
 * state back to disk. A visit picks the handle overload for the task: additions are removed,
 * modifications and removals get the recorded item re-attached, renamed back or recreated.
 * Recreated files are offloaded ones built from the record, and the journal receives the new local
 * ids. Where a full file's content would be lost, refuse throws instead, which leaves the change
 * to the caller.
 */
#include "sync/handle_missing_write_permission/HandleMissingWritePermission.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Assert.h"
#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/SyncLog.h"
#include "sync/common/LogId.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync {

namespace {

[[noreturn]] void refuse(const std::string& taskText) {
    throw CxSyncException(
        SyncErrorType::cxSyncNoWritePermission,
        fmt::format("Could not add task '{}' to locker, because write rights are missing.",
                    taskText));
}

// The item at a path; none for nothing there, a link or an unsupported item. With `clean`, such a
// link or item is moved aside under a conflict name: it may be the only copy of something the
// user made, and a read-only locker is no reason to delete it.
std::optional<cxfs::FileInfo> lookUp(const cxfs::AbsolutePath& root, const cxfs::RelativePath& path,
                                     bool clean) {
    const auto absolute = root / path;
    // No result here can mean a missing item, a link or an unsupported one. The second read below
    // tells them apart, and only when the place is to be cleared.
    if (auto info = getFileInfo(absolute, false)) {
        return info;
    }
    if (clean) {
        try {
            const auto other = cxfs::FileInfo::fromPath(absolute);
            if (other.isSymlink() || other.isUnsupported()) {
                const auto aside = renameConflictedFile(other);
                const auto id = logId(std::nullopt, other.localId);
                cxlog::log(cxlog::Level::info, kSyncLog, "Moved {} aside under a conflict name",
                           id);
                cxlog::log(cxlog::Level::debug, kSyncLog, "Moved '{}' aside to '{}'", absolute,
                           aside.path);
            }
        } catch (const cxfs::FilesystemException& e) {
            // Absence is an expected answer; any other error means the place could not be examined
            // and must not pass for empty.
            if (e.errorCodes() != cxfs::FilesystemException::FileNotFound) {
                throw;
            }
        }
    }
    // Also reached after an item was moved aside, so callers then treat the place as free.
    return std::nullopt;
}

struct Context {
    const cxfs::AbsolutePath& root;
    journal::DelayedJournal& journal;
};

// The new file has a local id of its own. It must reach the journal, because equalAttributes
// compares local ids and the next local scan would otherwise see a change.
void createPredecessorFile(const Context& context, const journal::FileRecord& record) {
    const auto created =
        createOffloadFile(context.root, context.root / record.path, context.journal.lockerId(),
                          record, cxfs::PinState::Unspecified);
    context.journal.update_file_record_local_id(record.path, created.localId);
}

void createPredecessorDirectory(const Context& context, const journal::FileRecord& record) {
    const auto created = cxfs::createDirectory(context.root / record.path);
    // Writes the record's identity onto the new folder, by which later lookups recognize it as the
    // recorded node.
    updateVexoAttributes(created, recordVexoId(record, context.journal.lockerId()),
                         cxfs::PinState::Unspecified, FileSize(0), std::nullopt);
    context.journal.update_file_record_local_id(record.path, created.localId);
}

void createPredecessorDirectoryRecursively(const Context& context,
                                           const journal::FileRecord& record) {
    // The folder comes first, since the items below need an existing parent. The sort keeps this
    // true further down: "docs/sub" is a prefix of "docs/sub/a.txt" and so sorts ahead of it.
    createPredecessorDirectory(context, record);
    auto below = context.journal.get_file_records_below_path(record.path);
    // Byte order of the path texts: every folder before what lies below it.
    std::sort(below.begin(), below.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    for (const auto& child : below) {
        if (child.file_type == NodeType::directory) {
            createPredecessorDirectory(context, child);
        } else {
            createPredecessorFile(context, child);
        }
    }
}

void recreate(const Context& context, const journal::FileRecord& record) {
    if (record.file_type == NodeType::directory) {
        createPredecessorDirectoryRecursively(context, record);
    } else {
        createPredecessorFile(context, record);
    }
}

// The item found at the record's place: re-attached to the record (true) when it is the recorded
// item, moved aside (false) when it is something else.
bool handlePredecessorConflict(const Context& context, const cxfs::FileInfo& item,
                               const journal::FileRecord& record, const std::string& taskText) {
    const auto expected = recordVexoId(record, context.journal.lockerId());
    // Folders and offloaded files are judged by their identity attribute, since there is no local
    // content to hash. A full file is judged by its checksum instead.
    const bool kept = item.isDirectory() || item.isOffloaded();
    const bool kindsDisagree = (record.file_type == NodeType::directory) != item.isDirectory();
    // A folder or offloaded file without an identity is not a conflict and gets re-attached. A
    // kind mismatch always is: with a file recorded and a folder found, false != true holds and
    // the folder is moved aside.
    if ((kept && item.vexoId && *item.vexoId != expected) || kindsDisagree) {
        renameConflictedFile(item);
        return false;
    }
    // A full file whose content differs from the record, or cannot be compared for lack of a
    // checksum, may hold the user's edits, so it is neither replaced nor re-attached.
    if (!kept && (!record.checksum || *record.checksum != cxfs::calculateSha1(item.path))) {
        refuse(taskText);
    }
    context.journal.update_file_record_local_id(record.path, item.localId);
    return true;
}

void handleNewFile(const Context& context, const ModifyLocalTask& task) {
    const auto item = lookUp(context.root, task.path(), false);
    // Only an offloaded file is deleted, as its content is not on disk. A full file, a folder or a
    // missing item ends in the exception.
    if (!item || !item->isOffloaded()) {
        refuse(task.toString());
    }
    cxfs::remove(item->path);
}

bool handle(const Context& context, const AddLocalTask& task) {
    const auto item = lookUp(context.root, task.path(), false);
    if (item && item->isOffloaded()) {
        cxfs::remove(item->path);
        return false;
    }
    // refuse never returns, which is why no return statement follows.
    refuse(task.toString());
}

bool handle(const Context& context, const ModifyLocalTask& task) {
    const auto& record = task.predecessor;
    // Same path: the recorded item is restored where it was. The result is false only if something
    // else had to be moved aside first.
    if (!task.pathChanged()) {
        const auto item = lookUp(context.root, record.path, false);
        if (!item) {
            recreate(context, record);
            return true;
        }
        if (handlePredecessorConflict(context, *item, record, task.toString())) {
            return true;
        }
        recreate(context, record);
        return false;
    }
    VEXO_ASSERT(task.pathChanged());
    // The old place is settled before the moved item is touched. If the recorded item is still
    // there, the one at the new path is surplus and goes to handleNewFile. If something else was
    // there, it has been moved aside by now, which frees the path for the rename or recreation
    // below.
    if (const auto old = lookUp(context.root, record.path, true);
        old && handlePredecessorConflict(context, *old, record, task.toString())) {
        handleNewFile(context, task);
        return false;
    }
    const auto moved = lookUp(context.root, task.path(), true);
    if (!moved) {
        recreate(context, record);
        return true;
    }
    // An item with no identity, or with the record's own, is taken for the moved original and
    // renamed back, which keeps its content. One that names another node stays out of the record's
    // place, and the record is recreated instead.
    if (!moved->vexoId || *moved->vexoId == recordVexoId(record, context.journal.lockerId())) {
        cxfs::rename(task.file_info.path, context.root / record.path);
        return false;
    }
    recreate(context, record);
    // Runs after the recreation, so the recorded item is back on disk even if this call throws.
    handleNewFile(context, task);
    return false;
}

bool handle(const Context& context, const RemoveLocalTask& task) {
    const auto& record = task.predecessor;
    const auto item = lookUp(context.root, record.path, false);
    if (item && handlePredecessorConflict(context, *item, record, task.toString())) {
        return true;
    }
    recreate(context, record);
    // True when nothing was at the path, false when another item was found there and moved aside.
    return !item;
}

}  // namespace

bool handleMissingWritePermission(const cxfs::AbsolutePath& lockerFolder,
                                  const LocalTaskVariant& task,
                                  const std::shared_ptr<journal::DelayedJournal>& journal) {
    cxlog::log(cxlog::Level::debug, kSyncLog, "Handle missing write permission conflict '{}'",
               toString(task));
    // Holds references only, so it must not outlive this call.
    const Context context{lockerFolder, *journal};
    return std::visit([&](const auto& t) { return handle(context, *t); }, task);
}

}  // namespace cxsync
