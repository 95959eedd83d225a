/*
 * Resets a single path of a read-only locker to what the journal recorded. The item on disk and
 * the record are read first, and which of the two exists decides the way: delete the item, restore
 * from the record, or only warn. A restore removes a differing item together with its records,
 * recreates it from the record and stores the record again with the new inode. For a folder, the
 * records below it are collected beforehand and replayed as one flat, sorted list.
 */
#include "sync/read_only_overrides/ReadOnlyOverrides.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "cxlog/Log.h"
#include "sync/SyncLog.h"
#include "sync/common/LogId.h"
#include "sync/journal/Journal.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync {

namespace {

// The cheap comparisons come first, so a file of 12 bytes recorded with 10 is rejected without
// reading its content for the checksum. A file record without checksum does not match. An item
// without a cloud identity still matches, but one that carries another identity does not.
bool matchesRecord(const cxfs::FileInfo& item, const journal::FileRecord& record,
                   const cxuuid::LockerID& lockerId) {
    const bool directory = record.file_type == NodeType::directory;
    if (item.localId != record.inode || (directory ? !item.isDirectory() : !item.isFile()) ||
        item.size != record.file_size) {
        return false;
    }
    if (!directory && (!record.checksum || *record.checksum != cxfs::calculateSha1(item.path))) {
        return false;
    }
    return !item.vexoId || *item.vexoId == recordVexoId(record, lockerId);
}

void restorePredecessor(const cxfs::AbsolutePath& root, journal::FileRecord record,
                        journal::Journal& journal, const std::vector<journal::FileRecord>& below,
                        cxfs::PinState pinState);

void restorePredecessorDirectoryChildren(const cxfs::AbsolutePath& root,
                                         const journal::FileRecord& directory,
                                         journal::Journal& journal,
                                         std::vector<journal::FileRecord> below,
                                         cxfs::PinState pinState) {
    cxlog::log(cxlog::Level::info, kSyncLog,
               "Reverting children of directory '{}' in read-only mode", logId(directory));
    // Byte order of the path texts: every folder before what lies below it.
    std::sort(below.begin(), below.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    for (auto& child : below) {
        // The list already holds the whole subtree, so each entry is restored with an empty list
        // of its own; passing records on would restore deeper items more than once.
        restorePredecessor(root, std::move(child), journal, {}, pinState);
    }
}

void restorePredecessor(const cxfs::AbsolutePath& root, journal::FileRecord record,
                        journal::Journal& journal, const std::vector<journal::FileRecord>& below,
                        cxfs::PinState pinState) {
    const auto path = root / record.path;
    logPathOf(kSyncLog, logId(record), record.path.utf8());
    if (record.file_type != NodeType::directory) {
        cxlog::log(cxlog::Level::info, kSyncLog, "Reverting modified file '{}' in read-only mode",
                   logId(record));
        // The placeholder is a new file with a new inode. Keeping the old one in the record would
        // make the next comparison fail and replace the file again.
        record.inode = createOffloadFile(root, path, journal.lockerId(), record, pinState).localId;
        journal.set_file_record(record);
        return;
    }
    cxlog::log(cxlog::Level::info, kSyncLog, "Reverting modified directory '{}' in read-only mode",
               logId(record));
    const auto created = cxfs::createDirectory(path);
    // The folder itself stays Unspecified; the caller's pin state is handed on to the files below
    // it.
    updateVexoAttributes(created, recordVexoId(record, journal.lockerId()),
                         cxfs::PinState::Unspecified, record.file_size, record.mod_time);
    record.inode = created.localId;
    journal.set_file_record(record);
    if (!below.empty()) {
        restorePredecessorDirectoryChildren(root, record, journal, below, pinState);
    }
    // Restoring the content changed the folder's time.
    cxfs::setModificationTime(path, record.mod_time);
}

void restoreFile(const cxfs::AbsolutePath& root, const std::optional<cxfs::FileInfo>& item,
                 const journal::FileRecord& record, journal::Journal& journal,
                 cxfs::PinState pinState) {
    std::vector<journal::FileRecord> below;
    if (record.file_type == NodeType::directory) {
        // Must be read before the records are deleted further down, or the folder would come back
        // empty.
        below = journal.get_file_records_below_path(record.path);
    }
    if (item) {
        if (matchesRecord(*item, record, journal.lockerId())) {
            cxlog::log(cxlog::Level::info, kSyncLog,
                       "Restoration not needed for file '{}' in read-only mode", logId(record));
            logPathOf(kSyncLog, logId(record), record.path.utf8());
            return;
        }
        // Disk before journal: if the removal throws, the records are still there and a later call
        // can restore from them.
        cxfs::removeAll(item->path);
        journal.delete_file_record(record.path, true);
    }
    restorePredecessor(root, record, journal, below, pinState);
}

}  // namespace

bool overrideFileInReadOnly(const cxfs::AbsolutePath& lockerRoot,
                            const cxfs::RelativePath& relativePath,
                            const std::shared_ptr<journal::Journal>& journal) {
    const auto item = getFileInfo(lockerRoot / relativePath, true);
    const auto record = journal->get_file_record(relativePath);
    if (item && !record) {
        const auto id = logId(record, item->localId);
        cxlog::log(cxlog::Level::info, kSyncLog, "Removing added file '{}' in read-only mode", id);
        logPathOf(kSyncLog, id, relativePath.utf8());
        cxfs::removeAll(item->path);
        return true;
    }
    // Covers both a changed and a missing item; without an item, restoreFile() skips the
    // comparison and the removal and goes straight to recreating.
    if (record) {
        restoreFile(lockerRoot, item, *record, *journal,
                    item ? cxfs::PinState::Pinned : cxfs::PinState::Unspecified);
        return true;
    }
    const auto id = logId(std::nullopt);
    cxlog::log(cxlog::Level::warning, kSyncLog, "Can't find file and file record for path '{}'",
               id);
    logPathOf(kSyncLog, id, relativePath.utf8());
    return false;
}

}  // namespace cxsync
