#include "sync/persist_to_filesystem/PersistToFilesystem.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Assert.h"
#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/SyncLog.h"
#include "sync/journal/Journal.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync {

// What one update task carries through its steps.
struct PersistToFilesystemState {
    UpdateRemoteTaskPtr task;
    cxfs::AbsolutePath destination;
    std::optional<journal::FileRecord> predecessor;
    bool read_only = false;
    bool consistent = true;
    cxfs::AbsolutePath locker_path;
    std::shared_ptr<journal::Journal> journal;

    const TreeMetadataNode& node() const { return task->node_info; }
    cxfs::VexoID vexoId() const { return cxfs::VexoID(task->locker_id, task->nodeId()); }
};

namespace {

// Attempts at moving an item into place while something keeps appearing there.
constexpr int kMoveAttempts = 3;
// Never a parked item's name (the bare node id) nor a placeholder's.
constexpr std::string_view kStagedFolderSuffix = ".folder";

[[noreturn]] void throwNoWritePermission(const PersistToFilesystemState& state) {
    throw CxSyncException(
        SyncErrorType::cxSyncNoWritePermission,
        fmt::format("Could not add task '{}' to locker, because write rights are missing.",
                    state.task->toString()));
}

bool kindMatches(const cxfs::FileInfo& info, NodeType type) {
    return type == NodeType::directory ? info.isDirectory() : info.isFile();
}

// Moves the user's item aside; a read-only locker may not change it.
void keepAsConflictCopy(PersistToFilesystemState& state, const cxfs::FileInfo& item) {
    if (state.read_only) {
        throwNoWritePermission(state);
    }
    renameConflictedFile(item);
    state.consistent = false;
}

std::optional<cxfs::PinState> validateParent(const cxfs::AbsolutePath& lockerPath,
                                             const cxfs::RelativePath& path,
                                             const std::shared_ptr<journal::Journal>& journal) {
    const auto parent = path.parent();
    if (parent.empty()) {
        return cxfs::PinState::Unspecified;
    }
    const auto record = journal->get_file_record(parent);
    if (!record) {
        return std::nullopt;
    }
    const auto info = getFileInfo(lockerPath / parent, false);
    if (!info || !info->isDirectory() || info->localId != record->inode || !info->vexoId ||
        *info->vexoId != recordVexoId(*record, journal->lockerId())) {
        return std::nullopt;
    }
    return info->pinState;
}

cxfs::PinState checkParentDirectory(const PersistToFilesystemState& state) {
    const auto pinState = validateParent(state.locker_path, state.node().path, state.journal);
    if (!pinState) {
        throw CxSyncException(
            SyncErrorType::cxSyncUnexpectedParent,
            fmt::format("Parent directory of task '{}' is not persisted in journal",
                        state.task->toString()));
    }
    return *pinState;
}

// False when the item at the destination is the unchanged old copy of another node that had
// this path, now parked for that node's own task.
bool resolveBaseConflict(PersistToFilesystemState& state, const cxfs::FileInfo& item) {
    const auto& node = state.node();
    const auto name = item.path.filename();
    if (name != node.path.filename()) {
        const auto owner = state.journal->get_file_record(node.path.parent() / name);
        if (owner && owner->node_id != node.id) {
            throw CxSyncException(
                SyncErrorType::cxSyncFileNameConflict,
                fmt::format("Can not persist task '{}', because an equal file '{}' on filesystem "
                            "exist",
                            state.task->toString(), owner->path));
        }
    }
    if (!item.vexoId || item.vexoId->lockerId != state.journal->lockerId() ||
        item.vexoId->nodeId == state.task->nodeId()) {
        return true;
    }
    const auto record = state.journal->get_file_record(item.localId);
    if (!record || record->node_id == node.id || record->path != node.path) {
        return true;
    }
    // Only what the journal recorded may be parked out of sight; a local change stays visible
    // and becomes a conflict copy.
    if (!holdsRecordedContent(item, *record)) {
        return true;
    }
    renameTempFile(state.locker_path, item, *record);
    state.journal->delete_file_record(*record, true);
    return false;
}

// The item at the destination when it already is the node; anything else there is moved aside.
std::optional<cxfs::FileInfo> checkDestination(PersistToFilesystemState& state) {
    const auto item = getFileInfo(state.destination, false);
    if (!item || !resolveBaseConflict(state, *item)) {
        return std::nullopt;
    }
    const auto& node = state.node();
    const bool ownIdentity = item->vexoId && *item->vexoId == state.vexoId();
    if (node.type == NodeType::directory) {
        if (item->isDirectory() && ownIdentity) {
            return item;
        }
    } else {
        VEXO_ASSERT(state.task->node_info.type == NodeType::file);
        if (item->isOffloaded() && ownIdentity) {
            return item;
        }
        if (item->isFile() && !item->isOffloaded()) {
            if (sameContent(*item, node.size, node.checksum)) {
                return item;
            }
            keepAsConflictCopy(state, *item);
            return std::nullopt;
        }
    }
    renameConflictedFile(*item);
    state.consistent = false;
    return std::nullopt;
}

// Renames without replacing: whatever appeared at the destination since it was checked is kept
// as a conflict copy.
void moveIntoPlace(PersistToFilesystemState& state, const cxfs::AbsolutePath& source) {
    for (int attempt = 0;; ++attempt) {
        if (cxfs::renameNoReplace(source, state.destination)) {
            return;
        }
        if (attempt + 1 == kMoveAttempts) {
            throw cxfs::FilesystemException(
                cxfs::FilesystemException::RenameFailed,
                fmt::format("'{}' keeps being taken while '{}' moves there", state.destination,
                            source));
        }
        keepAsConflictCopy(state, cxfs::FileInfo::fromPath(state.destination));
    }
}

void persistToJournal(PersistToFilesystemState& state, const cxfs::FileInfo& info, bool newItem) {
    cxlog::log(cxlog::Level::debug, kSyncLog, "Persist to journal '{}'", state.task->toString());
    const auto& node = state.node();
    // Checked when the task began; a file node here has both.
    const auto record =
        node.type == NodeType::directory
            ? journal::FileRecord(node.path, node.id, FileSize(0), info.localId, node.modtime,
                                  NodeType::directory, std::nullopt, std::nullopt)
            : journal::FileRecord::createFile(node.path, node.id, node.size, info.localId,
                                              node.modtime, *node.checksum, *node.url);

    // One change: a process killed in between would leave the item on disk without a record.
    bool droppedBelow = false;
    state.journal->write_atomically([&] {
        std::vector<journal::FileRecord> rebased;
        if (state.predecessor) {
            const auto& old = *state.predecessor;
            rebased = state.journal->get_file_records_below_path(old.path);
            state.journal->delete_file_record(old, true);
            for (auto& below : rebased) {
                below.path = node.path / cxfs::RelativePath::create(below.path, old.path);
            }
        }
        state.journal->set_file_record(record);
        if (newItem) {
            droppedBelow = !rebased.empty();
        } else {
            for (const auto& below : rebased) {
                state.journal->set_file_record(below);
            }
        }
    });
    if (droppedBelow) {
        state.consistent = false;
    }
    if (info.path.filename() != node.path.filename()) {
        state.consistent = false;
    }
}

// Moves the node's file from elsewhere (its old place or the parked copy) to the destination.
void renameFile(PersistToFilesystemState& state, const cxfs::FileInfo& source) {
    const auto parentPinState = checkParentDirectory(state);
    if (const auto existing = checkDestination(state)) {
        keepAsConflictCopy(state, *existing);
    }
    const auto pinState = derivePinState(parentPinState, source.pinState, false);
    const auto& node = state.node();
    updateVexoAttributes(source, state.vexoId(), pinState, node.size, node.modtime);
    moveIntoPlace(state, source.path);
    persistToJournal(state, cxfs::FileInfo::fromPath(state.destination), true);
}

bool persistFile(PersistToFilesystemState& state, std::optional<cxfs::FileInfo> source) {
    const auto& node = state.node();
    if (source && source->path != state.destination) {
        if (source->isOffloaded() || sameContent(*source, node.size, node.checksum)) {
            renameFile(state, *source);
            return state.consistent;
        }
    }
    const bool keepOffloaded = source && source->path == state.destination && source->isOffloaded();

    if (const auto& old = state.predecessor) {
        VEXO_ASSERT(state.predecessor->file_type == NodeType::file);
        const bool stays =
            old->path == node.path && old->file_type == node.type &&
            (keepOffloaded || (old->file_size == node.size && old->checksum == node.checksum));
        if (!stays) {
            if (!validateParent(state.locker_path, old->path, state.journal) ||
                !removePredecessorFromFilesystem(state.locker_path, *old, state.journal)) {
                state.consistent = false;
            }
        }
    }

    const auto parentPinState = checkParentDirectory(state);
    if (const auto existing = checkDestination(state)) {
        updateVexoAttributes(*existing, state.vexoId(), existing->pinState, node.size,
                             node.modtime);
        persistToJournal(state, *existing, false);
    } else {
        const auto pinState = derivePinState(
            parentPinState, source ? std::optional(source->pinState) : std::nullopt, false);
        const auto placeholder = createOffloadFile(state.locker_path, state.destination,
                                                   state.task->locker_id, node, pinState);
        persistToJournal(state, placeholder, true);
    }
    return state.consistent;
}

bool persistDirectory(PersistToFilesystemState& state, std::optional<cxfs::FileInfo> source) {
    const auto& node = state.node();
    const auto parentPinState = checkParentDirectory(state);
    if (source && source->path != state.destination) {
        // Moved or renamed: the folder goes with its content, and so do the records below it.
        if (const auto existing = checkDestination(state)) {
            keepAsConflictCopy(state, *existing);
        }
        const auto pinState = derivePinState(parentPinState, source->pinState, true);
        updateVexoAttributes(*source, state.vexoId(), pinState, node.size, node.modtime);
        moveIntoPlace(state, source->path);
        persistToJournal(state, cxfs::FileInfo::fromPath(state.destination), false);
        return state.consistent;
    }
    if (const auto existing = checkDestination(state)) {
        persistToJournal(state, *existing, false);
        return state.consistent;
    }
    const auto pinState = derivePinState(
        parentPinState, source ? std::optional(source->pinState) : std::nullopt, false);
    // Made with its identity under a staging name, then moved into place: a sync killed in
    // between would otherwise leave a folder without identity, which the next sync takes for
    // the user's own, moves aside as a conflict copy and sends to every other device.
    const auto staged = freshStagingPath(
        state.locker_path,
        cxfs::Filename(state.task->nodeId().toString() + std::string(kStagedFolderSuffix)));
    try {
        const auto created = cxfs::createDirectory(staged);
        updateVexoAttributes(created, state.vexoId(), pinState, FileSize(0), std::nullopt);
        moveIntoPlace(state, staged);
    } catch (...) {
        try {
            cxfs::removeAll(staged);
        } catch (...) {
            // The original failure is the one to report.
        }
        throw;
    }
    persistToJournal(state, cxfs::FileInfo::fromPath(state.destination), true);
    return state.consistent;
}

// An onload killed after it swapped the content in, before the record took the new local id,
// leaves the recorded version at its place under a local id the journal does not know: the
// file carries the record's identity, written for this very file, and the recorded content.
// The record follows it (true when it did), so that a remote change replaces it as it replaces
// any recorded item, instead of keeping it as the user's own beside the node and sending it to
// every device.
bool followRecordedVersion(const cxfs::AbsolutePath& lockerPath, journal::FileRecord& record,
                           journal::Journal& journal) {
    if (record.file_type != NodeType::file) {
        return false;
    }
    const auto item = getFileInfo(lockerPath / record.path, false);
    if (!item || item->localId == record.inode || item->path.filename() != record.path.filename() ||
        item->vexoId != recordVexoId(record, journal.lockerId()) ||
        !holdsRecordedContent(*item, record)) {
        return false;
    }
    journal.update_file_record_local_id(record.path, item->localId);
    record.inode = item->localId;
    return true;
}

bool persistRemoval(const cxfs::AbsolutePath& lockerPath, const RemoveRemoteTask& task,
                    const std::shared_ptr<journal::Journal>& journal) {
    auto record = journal->get_file_record(task.nodeId());
    if (!record) {
        return true;
    }
    if (!validateParent(lockerPath, task.predecessor.path, journal)) {
        return false;
    }
    bool removed = removePredecessorFromFilesystem(lockerPath, *record, journal);
    if (!removed && followRecordedVersion(lockerPath, *record, *journal)) {
        removed = removePredecessorFromFilesystem(lockerPath, *record, journal);
    }
    // Whatever stayed on disk loses its record too and comes back as a local item.
    journal->delete_file_record(*record, true);
    return removed;
}

bool persistUpdate(const cxfs::AbsolutePath& lockerPath, const UpdateRemoteTaskPtr& task,
                   bool readOnly, const std::shared_ptr<journal::Journal>& journal) {
    const auto& node = task->node_info;
    auto predecessor = journal->get_file_record(node.id);
    if (predecessor && predecessor->file_type != node.type) {
        throw CxSyncException(
            SyncErrorType::cxSyncUnexpectedPredecessor,
            fmt::format("Unexpected predecessor of task '{}' found", task->toString()));
    }
    // Refused before anything changes: a placeholder without its record would pass for a new
    // local file.
    if (node.type == NodeType::file && (!node.checksum || !node.url)) {
        throw CxSyncException(
            SyncErrorType::cxSyncFileRecordMissingInformations,
            fmt::format("Missing fields '{}', to create FileRecord", "checksum, url"));
    }
    PersistToFilesystemState state{
        task, lockerPath / node.path, std::move(predecessor), readOnly, true, lockerPath, journal};

    std::optional<cxfs::FileInfo> source;
    if (state.predecessor) {
        source = getFileInfoFromPredecessor(lockerPath, *state.predecessor, task->locker_id);
        if (!source && followRecordedVersion(lockerPath, *state.predecessor, *journal)) {
            source = getFileInfoFromPredecessor(lockerPath, *state.predecessor, task->locker_id);
        }
    } else {
        source = findTempFile(lockerPath, node.id, std::nullopt);
    }
    if (source && !kindMatches(*source, node.type)) {
        source.reset();  // a parked item of the other kind is no copy of this node
    }
    return node.type == NodeType::file ? persistFile(state, std::move(source))
                                       : persistDirectory(state, std::move(source));
}

}  // namespace

bool persistToFilesystem(const cxfs::AbsolutePath& lockerPath, RemoteTaskVariant task,
                         bool readOnly, const std::shared_ptr<journal::Journal>& journal) {
    cxlog::log(cxlog::Level::debug, kSyncLog, "Persist to filesystem '{}'", toString(task));
    if (const auto* update = std::get_if<UpdateRemoteTaskPtr>(&task)) {
        return persistUpdate(lockerPath, *update, readOnly, journal);
    }
    VEXO_ASSERT(std::holds_alternative<RemoveRemoteTaskPtr>(task));
    return persistRemoval(lockerPath, *std::get<RemoveRemoteTaskPtr>(task), journal);
}

}  // namespace cxsync
