#include "sync/discovery/local/DetectChange.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "cxfs/FileHandle.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Assert.h"
#include "cxlog/Log.h"
#include "sync/CloudFileId.h"
#include "sync/CxSyncException.h"
#include "sync/SyncLog.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/common/LogId.h"
#include "sync/journal/Journal.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync {

namespace {

bool isAbsent(const cxfs::FilesystemException& e) {
    return e.errorCodes() == cxfs::FilesystemException::FileNotFound;
}

bool ofThisLocker(const cxfs::FileInfo& info, const DetectLocalChangesState& state) {
    return info.vexoId && info.vexoId->lockerId == state.lockerId;
}

bool kindMatches(const journal::FileRecord& record, const cxfs::FileInfo& info) {
    return (record.file_type == NodeType::directory && info.isDirectory()) ||
           (record.file_type == NodeType::file && info.isFile());
}

// Entries that never sync: hidden ones, links, special files, the sync folder, and a name the
// file system stores differently from the one scanned (another letter case or normalisation).
bool isIgnored(const cxfs::FileInfo& info, const FilesystemScanTask& entry) {
    const auto name = entry.path.filename();
    return info.hidden || info.isSymlink() || info.isUnsupported() ||
           info.path.filename() != name ||
           cxfs::RelativePath(name) == common::kCxSyncHiddenDirectory;
}

bool isTouched(const FilesystemScanTask& entry, const DetectLocalChangesState& state) {
    return entry.marked || state.touchedFiles.contains(entry.path);
}

// Whether anything is at the path, the last element not followed.
bool exists(const cxfs::AbsolutePath& path) {
    struct stat status {};
    if (::lstat(path.utf8().c_str(), &status) == 0) {
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    throw std::system_error(errno, std::generic_category(),
                            fmt::format("cannot look at '{}'", path));
}

UploadInfo uploadReuse(const journal::FileRecord& record, const DetectLocalChangesState& state) {
    if (!record.url) {
        throw CxSyncException(
            SyncErrorType::cxSyncFileRecordMissingInformations,
            fmt::format("File record '{}' has no cloud object to reuse", record.path));
    }
    return UploadInfo(getCloudFileId(state.lockerId, *record.url),
                      cxfs::VexoID(state.lockerId, record.node_id));
}

enum class HashOutcome { Hashed, Vanished, Failed };

struct Checksum {
    std::optional<Sha1> value;
    HashOutcome outcome = HashOutcome::Hashed;
};

// Only files whose content is on the disk are read. A file that cannot be read is left for a later
// run like any change not placed: it may be the new place of a file whose old place reads as
// removed, so no removal may go out from this run.
Checksum checksumOf(const cxfs::FileInfo& info, DetectLocalChangesState& state) {
    if (!info.isFile() || info.isOffloaded()) {
        return {};
    }
    try {
        return {state.hashContent(info.path), HashOutcome::Hashed};
    } catch (const cxfs::FilesystemException& e) {
        if (isAbsent(e)) {
            return {std::nullopt, HashOutcome::Vanished};
        }
        const auto id = logId(std::nullopt, info.localId);
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "could not caluclate checksum of file '{}', file will be ignored. Error: '{}'",
                   id, errorKind(e));
        logPathOf(kSyncLog, id, info.path.utf8());
        state.ignoreChange(std::nullopt);
        return {std::nullopt, HashOutcome::Failed};
    }
}

void recurse(const cxfs::FileInfo& info, bool marked, const DetectLocalChangesStatePtr& state) {
    state->scanTaskManager->addNextTasks(info, marked);
}

// Brings attribute, modification time and local id of an entry whose content is unchanged back in
// step with its record, so that the next run finds it unchanged without reading it.
void updateAttributes(const cxfs::FileInfo& info, const journal::FileRecord& record,
                      const DetectLocalChangesState& state) {
    if (equalAttributes(info, record, state)) {
        cxlog::internal::vexoAssert("!equalAttributes(info, record, state)", __FILE__, __LINE__);
    }
    if (record.inode != info.localId) {
        state.journal->update_file_record_local_id(record.path, info.localId);
    }
    try {
        updateVexoAttributes(info, cxfs::VexoID(state.lockerId, record.node_id), info.pinState,
                             record.file_size, record.mod_time);
    } catch (const cxfs::FilesystemException& e) {
        const auto id = logId(record);
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "could not update vexo attributes of '{}', because of '{}'.", id, errorKind(e));
        logPathOf(kSyncLog, id, info.path.utf8());
    }
}

// A placeholder that no record backs: its attribute is reset, so that the next run takes it for
// an ordinary new file.
void handleInvalidOffloadedObjects(const cxfs::FileInfo& info,
                                   const DetectLocalChangesStatePtr& state) {
    if (!info.isOffloaded()) {
        cxlog::internal::vexoAssert("file_info.isOffloaded()", __FILE__, __LINE__);
    }
    const auto handle = cxfs::FileHandle::createHandle(
        info.path, cxfs::AccessFlag::Read, cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
    const auto current = cxfs::FileInfo::fromHandle(handle);
    if (current.isOffloaded()) {
        cxfs::setVexoAttr(handle, cxfs::VexoAttr(cxfs::VexoFileFlags(), cxfs::PinState::Unspecified,
                                                 current.localId, current.size, std::nullopt));
    }
    state->ignoreChange(std::nullopt);
}

// Nothing usable on disk.
void detectGone(const FilesystemScanTask& entry, const std::optional<journal::FileRecord>& record,
                const DetectLocalChangesStatePtr& state) {
    if (!record) {
        return;
    }
    if (isTouched(entry, *state)) {
        state->ignoreChange(std::nullopt);
    } else {
        removeDetected(*record, state);
    }
}

// On disk, unknown at this path: new, a copy, or a move.
void detectNew(const FilesystemScanTask& entry, const cxfs::FileInfo& info,
               const DetectLocalChangesStatePtr& state) {
    if (isTouched(entry, *state)) {
        state->ignoreChange(std::nullopt);
        return;
    }
    auto checksum = checksumOf(info, *state);
    if (checksum.outcome == HashOutcome::Vanished) {
        cxlog::log(cxlog::Level::debug, kSyncLog, "File {} doesn't exist anymore",
                   entry.path.utf8());
        return;
    }
    if (checksum.outcome == HashOutcome::Failed) {
        return;
    }
    if (ofThisLocker(info, *state)) {
        const auto source = state->journal->get_file_record(info.vexoId->nodeId);
        if (source && kindMatches(*source, info)) {
            if (info.isOffloaded()) {
                checksum.value = source->checksum;
            }
            std::optional<UploadInfo> upload;
            if (info.isFile() && checksum.value == source->checksum) {
                upload = uploadReuse(*source, *state);
            }
            const bool moved = source->inode == info.localId && !exists(state->root / source->path);
            if (!moved) {
                state->changeDetected(AddLocalTask::create(state->lockerId, state->root, info,
                                                           checksum.value, std::move(upload)));
            } else if (state->touchedFiles.contains(source->path)) {
                state->ignoreChange(std::nullopt);
            } else {
                state->changeDetected(ModifyLocalTask::create(state->lockerId, state->root, info,
                                                              checksum.value, *source,
                                                              std::move(upload)));
            }
            return;
        }
    }
    if (info.isOffloaded()) {
        handleInvalidOffloadedObjects(info, state);
        return;
    }
    state->changeDetected(
        AddLocalTask::create(state->lockerId, state->root, info, checksum.value, std::nullopt));
}

void keepUnchanged(const FilesystemScanTask& entry, const cxfs::FileInfo& info,
                   const journal::FileRecord& record, const DetectLocalChangesStatePtr& state) {
    updateAttributes(info, record, *state);
    checkPinState(entry, info, state);
    recurse(info, false, state);
}

// An offloaded entry has no content to read: it is judged by the record its identity names.
void detectOffloaded(const FilesystemScanTask& entry, const cxfs::FileInfo& info,
                     const journal::FileRecord& record, const DetectLocalChangesStatePtr& state) {
    std::optional<journal::FileRecord> named;
    if (ofThisLocker(info, *state) && info.vexoId->nodeId != record.node_id) {
        named = state->journal->get_file_record(info.vexoId->nodeId);
        if (named && !kindMatches(*named, info)) {
            named.reset();
        }
    }
    const auto& reference = named ? *named : record;
    if (reference.file_size == record.file_size && reference.checksum == record.checksum) {
        keepUnchanged(entry, info, record, state);
    } else if (reference.path != record.path && state->touchedFiles.contains(reference.path)) {
        state->ignoreChange(std::nullopt);
    } else {
        state->changeDetected(ModifyLocalTask::create(state->lockerId, state->root, info,
                                                      reference.checksum, record,
                                                      uploadReuse(reference, *state)));
    }
}

// On disk and known at this path.
void detectKnown(const FilesystemScanTask& entry, const cxfs::FileInfo& info,
                 const journal::FileRecord& record, const DetectLocalChangesStatePtr& state) {
    if (equalAttributes(info, record, *state)) {
        checkPinState(entry, info, state);
        recurse(info, isTouched(entry, *state), state);
        return;
    }
    if (isTouched(entry, *state)) {
        state->ignoreChange(std::nullopt);
        return;
    }
    if (info.isDirectory() && record.file_type == NodeType::directory) {
        updateAttributes(info, record, *state);
        recurse(info, false, state);
        return;
    }
    const auto checksum = checksumOf(info, *state);
    if (checksum.outcome == HashOutcome::Vanished) {
        removeDetected(record, state);
        return;
    }
    if (checksum.outcome == HashOutcome::Failed) {
        return;
    }
    if (!kindMatches(record, info)) {
        // The new entry at that path is picked up by a later run.
        removeDetected(record, state);
        state->ignoreChange(info);
        return;
    }
    if (info.isOffloaded()) {
        detectOffloaded(entry, info, record, state);
        return;
    }
    if (info.size == record.file_size && checksum.value == record.checksum) {
        keepUnchanged(entry, info, record, state);
        return;
    }
    state->changeDetected(ModifyLocalTask::create(state->lockerId, state->root, info,
                                                  checksum.value, record, std::nullopt));
}

void logIgnored(const FilesystemScanTask& entry, const std::optional<journal::FileRecord>& record,
                std::optional<LocalFileId> localId) {
    const auto id = logId(record, localId);
    cxlog::log(cxlog::Level::info, kSyncLog, "Ignoring '{}'", id);
    logPathOf(kSyncLog, id, entry.path.utf8());
}

}  // namespace

bool equalAttributes(const cxfs::FileInfo& info, const journal::FileRecord& record,
                     const DetectLocalChangesState& state) {
    if (info.localId != record.inode || !ofThisLocker(info, state) ||
        info.vexoId->nodeId != record.node_id) {
        return false;
    }
    if (record.file_type == NodeType::directory) {
        return info.isDirectory();
    }
    return info.isFile() && info.size == record.file_size && info.modTime == record.mod_time;
}

void detectChange(const FilesystemScanTask& entry, const DetectLocalChangesStatePtr& state) {
    const auto record =
        entry.recordRead ? entry.record : state->journal->get_file_record(entry.path);
    // Read with the listing, the entry is judged as it was then: whatever changed since leaves a
    // newer time, size, inode or attribute for the next run's read, and what this step does to
    // the entry (reading its content, refreshing its attribute) goes to the disk anew.
    std::optional<cxfs::FileInfo> info = entry.info;
    try {
        // A listed name is read without opening the entry; any other path is opened, which
        // also tells the name the file system stores for it.
        if (!info) {
            const auto path = state->root / entry.path;
            info = entry.listed ? cxfs::FileInfo::fromPathUnopened(path)
                                : cxfs::FileInfo::fromPath(path);
        }
    } catch (const cxfs::FilesystemException& e) {
        if (!isAbsent(e)) {
            throw;
        }
        logIgnored(entry, record, std::nullopt);
    }
    if (info && isIgnored(*info, entry)) {
        logIgnored(entry, record, info->localId);
        info.reset();
    }
    if (!info) {
        detectGone(entry, record, state);
    } else if (!record) {
        detectNew(entry, *info, state);
    } else {
        detectKnown(entry, *info, record.value(), state);
    }
}

}  // namespace cxsync
