/*
 * Changes pin states by rewriting an item's attribute, builds the empty placeholders of offloaded
 * files and refreshes attributes from the journal. The identity in the attribute links these
 * parts: a pin state is set only where it matches the journal record, and a placeholder receives
 * it before its final name. An item refused a pin state becomes an entry in the returned status,
 * while a failed placeholder raises an exception. Creating a placeholder does not touch the
 * journal, so the caller has to record the returned file itself.
 */
#include "sync/offload/OffloadHelper.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/detail/SystemText.h"
#include "sync/CxSyncException.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"
#include "sync/scan/FilesystemSnapshot.h"
#include "sync/util/DirectoryListing.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync {

namespace {

constexpr mode_t kPlaceholderMode = S_IRUSR | S_IWUSR;
// Follows the node id, so a staged placeholder cannot take the name of a parked item, which is the
// bare id, or of a staged folder, which ends in ".folder".
constexpr char kPlaceholderSuffix[] = ".placeholder";

// Returns the exception instead of throwing it, so the same error can be thrown inside a try block
// or passed straight to handleException.
template <typename Subject>
CxSyncException notInSync(const Subject& subject, std::string_view reason) {
    return CxSyncException(
        SyncErrorType::cxSyncFileNotInSync,
        fmt::format("Could not set pin_state, because file '{}' is not in sync: '{}'", subject,
                    reason));
}

// Recurses depth first: a folder's entries are handled before the folder itself, and they keep
// their result even if the folder is then refused.
void setItemPinState(const cxfs::AbsolutePath& root, cxfs::PinState pinState,
                     const journal::FileRecord& record, journal::Journal& journal,
                     LoadStatus& status) {
    const auto path = root / record.path;
    // Outside the try block below, so a failure here ends the whole call instead of adding an
    // ignored entry.
    const auto info = cxfs::FileInfo::fromPath(path);
    // An empty record path would mean the locker folder itself. Returning here also skips
    // everything below a refused folder, and those entries are not reported one by one.
    if (record.path.empty() || info.isSymlink() || info.isUnsupported() || info.hidden ||
        info.path.filename().utf8() == common::kCxSyncHiddenDirectory.utf8()) {
        status.ignored.emplace_back(record.node_id,
                                    handleException(notInSync(record.path, "file is skipped")));
        return;
    }
    if (info.isDirectory()) {
        for (const auto& name : listDirectory(path, true)) {
            const auto childPath = record.path / cxfs::Filename(name);
            // Looked up by path, because a directory listing gives names only. An entry without a
            // record is reported once under the zero id and, if it is a folder, not entered.
            if (const auto child = journal.get_file_record(childPath)) {
                setItemPinState(root, pinState, *child, journal, status);
            } else {
                status.ignored.emplace_back(
                    cxuuid::NodeID(),
                    handleException(notInSync(childPath, "file record not found")));
            }
        }
    }
    try {
        const auto handle = cxfs::FileHandle::createHandle(
            path, cxfs::AccessFlag::Read | cxfs::AccessFlag::WriteAttributes,
            cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::AllowDirectory);
        // Read again through the open handle, so the checks and the write concern the same file
        // even if the path is replaced meanwhile.
        const auto current = cxfs::FileInfo::fromHandle(handle);
        if (!current.vexoId || *current.vexoId != recordVexoId(record, journal.lockerId())) {
            throw notInSync(record.path, "vexo_id differs");
        }
        // A copy that took the attribute along passes the identity check but has its own local id,
        // so it is refused here.
        if (current.localId != record.inode) {
            throw notInSync(record.path, "local_id differs");
        }
        // An item already in the requested state is not written, yet counts as successful.
        // Otherwise only the pin state differs: an offloaded file keeps its flag.
        if (current.pinState != pinState) {
            cxfs::setVexoAttr(handle, cxfs::VexoAttr(current.flags, pinState, current.localId,
                                                     current.size, current.vexoId));
            // Not a content change: the next sync must not see one.
            cxfs::setModificationTime(handle, current.modTime);
        }
        status.successful.push_back(record.node_id);
    } catch (const CxSyncException& e) {
        status.ignored.emplace_back(record.node_id, handleException(e));
    }
}

// Made complete in the sync's temporary folder and only then given its name: a process killed on
// the way leaves nothing at the path, where an empty file without its attribute would pass for
// real, empty content.
cxfs::FileInfo createPlaceholder(const cxfs::AbsolutePath& root, const cxfs::AbsolutePath& path,
                                 const cxfs::VexoID& vexoId, cxfs::TypeFileSize size,
                                 std::int64_t modTime, cxfs::PinState pinState) {
    const auto staged =
        freshStagingPath(root, cxfs::Filename(vexoId.nodeId.toString() + kPlaceholderSuffix));
    // Opened before the try block, so the cleanup below only removes a file that this call
    // created.
    auto handle =
        cxfs::FileHandle::createHandle(staged, cxfs::AccessFlag::Read | cxfs::AccessFlag::Write,
                                       cxfs::CreationFlag::CreateNew, cxfs::ExtraFlag::None);
    try {
        // Created 0700; the content it later receives must not be executable.
        if (::fchmod(handle.descriptor(), kPlaceholderMode) != 0) {
            throw cxfs::FilesystemException(
                cxfs::FilesystemException::CreateFailed,
                fmt::format("failed to create file (path: '{}', error: '{}')", path,
                            cxfs::detail::errnoText(errno)));
        }
        // The attribute stores the file's own local id, which exists only after creation and stays
        // the same through the rename.
        const auto created = cxfs::FileInfo::fromHandle(handle);
        cxfs::setVexoAttr(handle, cxfs::VexoAttr(cxfs::VexoFileFlag::Offloaded, pinState,
                                                 created.localId, size, vexoId));
        cxfs::setModificationTime(handle, modTime);
        // A false result is treated as a taken name, hence the fixed EEXIST text instead of errno.
        if (!cxfs::renameNoReplace(staged, path)) {
            throw cxfs::FilesystemException(
                cxfs::FilesystemException::AlreadyExists,
                fmt::format("file already exist (path: '{}', error: '{}')", path,
                            cxfs::detail::errnoText(EEXIST)));
        }
    } catch (...) {
        try {
            cxfs::remove(staged);
        } catch (...) {
            // The original failure is the one to report.
        }
        throw;
    }
    // Read from the final path, since persistToJournal compares the file name in this info with
    // the node's.
    return cxfs::FileInfo::fromPath(path);
}

}  // namespace

// Ids are handled in the given order without removing duplicates. For a folder F holding only file
// A, the ids {F, A} can give the successful list A, F, A.
LoadStatus setPinState(const cxfs::AbsolutePath& root, cxfs::PinState pinState,
                       std::span<const cxuuid::NodeID> nodeIds,
                       const std::shared_ptr<journal::Journal>& journal) {
    LoadStatus status;
    for (const auto& nodeId : nodeIds) {
        const auto record = journal->get_file_record(nodeId);
        if (!record) {
            status.ignored.emplace_back(
                nodeId, handleException(notInSync(nodeId.toString(), "file record not found")));
            continue;
        }
        setItemPinState(root, pinState, *record, *journal, status);
    }
    return status;
}

// An item's own explicit state wins, and an item without any state takes its folder's. For an
// unspecified item in a pinned folder the result is pinned, whatever followParent says; in a
// folder with another explicit state it takes that state only when followParent is true.
cxfs::PinState derivePinState(cxfs::PinState parent, std::optional<cxfs::PinState> current,
                              bool followParent) {
    if (!current) {
        return parent;
    }
    if (*current != cxfs::PinState::Unspecified) {
        return *current;
    }
    if (followParent) {
        return parent;
    }
    return parent == cxfs::PinState::Pinned ? cxfs::PinState::Pinned : cxfs::PinState::Unspecified;
}

bool shouldOffloadBeCreated(cxfs::PinState pinState) {
    return pinState != cxfs::PinState::Pinned;
}

cxfs::FileInfo createOffloadFile(const cxfs::AbsolutePath& root, const cxfs::AbsolutePath& path,
                                 const cxuuid::LockerID& lockerId,
                                 const journal::FileRecord& record, cxfs::PinState pinState) {
    if (record.file_type != NodeType::file) {
        throw CxSyncException(SyncErrorType::cxSyncNodeNotFile,
                              fmt::format("Node '{}' is not a file", record.toString()));
    }
    return createPlaceholder(root, path, recordVexoId(record, lockerId), record.file_size,
                             record.mod_time, pinState);
}

// Works from the remote node alone, so it needs no journal record; persistFile calls it first and
// writes the record from the returned info.
cxfs::FileInfo createOffloadFile(const cxfs::AbsolutePath& root, const cxfs::AbsolutePath& path,
                                 const cxuuid::LockerID& lockerId, const TreeMetadataNode& node,
                                 cxfs::PinState pinState) {
    if (node.type != NodeType::file) {
        throw CxSyncException(SyncErrorType::cxSyncNodeNotFile,
                              fmt::format("Node '{}' is not a file", node.path));
    }
    return createPlaceholder(root, path, cxfs::VexoID(lockerId, node.id), node.size, node.modtime,
                             pinState);
}

LoadMigration migrateOnloadedFiles(const cxfs::AbsolutePath& root, const cxuuid::LockerID& lockerId,
                                   const std::shared_ptr<journal::Journal>& journal) {
    LoadMigration result;
    // One returned error does not stop the run: each item handled lands in exactly one of the two
    // lists, by its path relative to the locker folder.
    for (const auto& info : filesystemSnapshot(root, kUnlimitedDepth)) {
        auto relative = cxfs::RelativePath::create(info.path, root);
        if (auto error = updateVexoAttributeFromRecord(root, lockerId, info, journal)) {
            result.failed.emplace_back(std::move(relative), std::move(*error));
        } else {
            result.migrated.push_back(std::move(relative));
        }
    }
    return result;
}

}  // namespace cxsync
