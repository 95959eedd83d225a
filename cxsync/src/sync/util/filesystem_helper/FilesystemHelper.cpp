/*
 * Finds, checks, removes, parks and renames items in a locker folder by comparing what is on disk
 * with the journal's records. A lookup at a recorded path goes through getFileInfo, and a miss
 * there falls back to the parked file of the same node. Removal checks identity and content first,
 * then deletes the item, and drops its journal record last. Conflict names are built and taken
 * apart by a matching pair of functions, and a free one is claimed by a rename that does not
 * replace.
 */
#include "sync/util/filesystem_helper/FilesystemHelper.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Assert.h"
#include "sync/CxSyncException.h"
#include "sync/journal/Journal.h"
#include "sync/util/DirectoryListing.h"

namespace cxsync {

const cxfs::RelativePath kTmpDir(".cxsync/tmp");

namespace {

constexpr std::string_view kConflictSuffix = "_conflict";
constexpr std::uint64_t kConflictCounters = 100;
constexpr int kMaxRemoveAttempt = 4;

bool isAbsent(const cxfs::FilesystemException& e) {
    return e.errorCodes() == cxfs::FilesystemException::FileNotFound;
}

// Compares only the last path part, so the children of a parked directory still match although
// their folders differ from the recorded ones.
bool nameMatches(const cxfs::FileInfo& info, const journal::FileRecord& record) {
    return info.path.filename() == record.path.filename();
}

// Declared ahead because the two removal functions call each other: a directory hands each
// recorded child back to this check.
bool removeIfRecorded(const cxfs::FileInfo& info, const journal::FileRecord& record,
                      const std::shared_ptr<journal::Journal>& journal, bool parked);

// Empties the directory child by child and removes it only when nothing stayed. Children that
// match their records are gone even when the result is false: with one recorded file and one
// hidden file, the first is deleted, `stayed` is 1, and the folder keeps its place and its record.
bool removeDirectoryRecursively(const cxfs::FileInfo& directory, const journal::FileRecord& record,
                                const std::shared_ptr<journal::Journal>& journal) {
    VEXO_ASSERT(directory.type == cxfs::FileType::Directory);
    // Each round lists the folder anew and counts from zero, so an entry that arrived meanwhile is
    // judged like the rest. Failures on attempts 0 to 4 wait 10 ms and retry; one on attempt 5 is
    // rethrown.
    for (int attempt = 0;; ++attempt) {
        std::size_t stayed = 0;
        // A folder that may not be opened lists as empty here, which leaves it to the removal
        // below to succeed or throw.
        for (const auto& name : listDirectory(directory.path, true)) {
            const cxfs::Filename filename(name);
            const auto child = getFileInfo(directory.path / filename, true);
            if (!child) {
                continue;  // vanished, or a link or special file, now removed
            }
            // Entries that never sync (hidden names) are the user's alone: they stay, and so
            // does the folder that holds them.
            if (child->hidden) {
                ++stayed;
                continue;
            }
            // Looked up below the directory's recorded path, not its place on disk, because a
            // parked directory lies elsewhere.
            const auto childRecord = journal->get_file_record(record.path / filename);
            if (!childRecord || !removeIfRecorded(*child, *childRecord, journal, false)) {
                ++stayed;
            }
        }
        if (stayed > 0) {
            return false;
        }
        try {
            cxfs::remove(directory.path);
            // Reached only once the folder is gone, so a failed removal leaves the record in
            // place.
            journal->delete_file_record(record, true);
            return true;
        } catch (const cxfs::FilesystemException&) {
            // Something appeared meanwhile (a writer finishing); give it a moment.
            if (attempt > kMaxRemoveAttempt) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Decides whether the item on disk is the recorded one and deletes it only then. False means that
// a file was left untouched, while a directory may already have lost some of its children.
bool removeIfRecorded(const cxfs::FileInfo& info, const journal::FileRecord& record,
                      const std::shared_ptr<journal::Journal>& journal, bool parked) {
    const auto expectedId = recordVexoId(record, journal->lockerId());
    // A missing cloud identity is tolerated, but a different one refuses the item. A parked item
    // is named by its node id, so its name cannot match the record and is not compared.
    const bool sameItem = info.localId == record.inode &&
                          (!info.vexoId || *info.vexoId == expectedId) &&
                          (parked || nameMatches(info, record));
    if (info.isFile()) {
        if (!sameItem || record.file_type != NodeType::file) {
            return false;
        }
        // An edit in place can keep the local id and the identity, so the content has to be
        // compared before the file is deleted.
        if (!holdsRecordedContent(info, record)) {
            return false;
        }
        cxfs::remove(info.path);
        journal->delete_file_record(record, true);
        return true;
    }
    VEXO_ASSERT(info.isDirectory());
    if (!sameItem || record.file_type != NodeType::directory) {
        return false;
    }
    return removeDirectoryRecursively(info, record, journal);
}

// Digits of a counter that fits 64 bits; none for an empty or too large run.
std::optional<std::uint64_t> parseCounter(std::string_view digits) {
    std::uint64_t value = 0;
    if (digits.empty()) {
        return 0;
    }
    // from_chars reports a value above 64 bits as an error and stops at the first non-digit, so
    // neither an overflow nor a partly read run yields a counter.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

cxfs::VexoID recordVexoId(const journal::FileRecord& record, const cxuuid::LockerID& lockerId) {
    return cxfs::VexoID(lockerId, record.node_id);
}

// The operands run cheapest first: the content is hashed only when the size agrees and a checksum
// is given.
bool sameContent(const cxfs::FileInfo& file, FileSize size, const std::optional<Sha1>& checksum) {
    return file.size == size && checksum && cxfs::calculateSha1(file.path) == *checksum;
}

bool holdsRecordedContent(const cxfs::FileInfo& file, const journal::FileRecord& record) {
    if (!file.isFile() || record.file_type != NodeType::file) {
        return false;
    }
    // An offloaded file is accepted without comparing its size or reading it.
    return file.isOffloaded() || sameContent(file, record.file_size, record.checksum);
}

std::optional<cxfs::FileInfo> getFileInfo(const cxfs::AbsolutePath& path, bool removeUnsupported) {
    try {
        auto info = cxfs::FileInfo::fromPath(path);
        if (info.isSymlink() || info.isUnsupported()) {
            if (removeUnsupported) {
                cxfs::remove(path);
            }
            return std::nullopt;
        }
        return info;
    } catch (const cxfs::FilesystemException& e) {
        // Only a not-found error becomes an empty result, so that an item which cannot be examined
        // is not mistaken for an absent one. It also covers a link that vanishes between the query
        // and its removal.
        if (isAbsent(e)) {
            return std::nullopt;
        }
        throw;
    }
}

std::optional<cxfs::FileInfo> getFileInfoFromPredecessor(const cxfs::AbsolutePath& root,
                                                         const journal::FileRecord& record,
                                                         const cxuuid::LockerID& lockerId) {
    if (auto info = getFileInfo(root / record.path, false)) {
        const bool kindMatches =
            record.file_type == NodeType::directory ? info->isDirectory() : info->isFile();
        // Stricter than removal: an item without a cloud identity is refused here. A mismatch does
        // not end the search but falls through to the parked file.
        if (kindMatches && nameMatches(*info, record) && info->size == record.file_size &&
            info->localId == record.inode && info->vexoId &&
            *info->vexoId == recordVexoId(record, lockerId)) {
            return info;
        }
    }
    return findTempFile(root, record.node_id, record.inode);
}

std::optional<cxfs::FileInfo> findTempFile(const cxfs::AbsolutePath& root,
                                           const cxuuid::NodeID& nodeId,
                                           std::optional<cxfs::TypeLocalFileID> localId) {
    // Names are exact on Linux, so the parked file is looked up by its name directly.
    try {
        auto info = cxfs::FileInfo::fromPath(root / kTmpDir / cxfs::Filename(nodeId.toString()));
        // The name proves only the node; the local id tells whether this is the very file the
        // caller's record means.
        if (localId && *localId != info.localId) {
            return std::nullopt;
        }
        return info;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The recorded path is tried first, and a file or directory found there decides: one that does not
// match gives false without a look at the parked file. A link or unsupported item is removed by
// the lookup and counts as absent, so the parked file comes next. When neither place holds
// anything, the result is true and the journal is not touched.
bool removePredecessorFromFilesystem(const cxfs::AbsolutePath& root,
                                     const journal::FileRecord& record,
                                     const std::shared_ptr<journal::Journal>& journal) {
    if (const auto info = getFileInfo(root / record.path, true)) {
        return removeIfRecorded(*info, record, journal, false);
    }
    if (const auto parked = findTempFile(root, record.node_id, record.inode)) {
        return removeIfRecorded(*parked, record, journal, true);
    }
    return true;
}

// Counter 0 turns "a.txt" into "a_conflict.txt"; counter 2 turns "a.tar.gz" into
// "a.tar_conflict(2).gz" and "notes" into "notes_conflict(2)".
cxfs::Filename conflictFilename(const cxfs::Filename& name, std::uint64_t counter) {
    std::string text = name.utf8();
    const std::string suffix = counter == 0 ? std::string(kConflictSuffix)
                                            : fmt::format("{}({})", kConflictSuffix, counter);
    const auto dot = text.rfind('.');
    if (dot == std::string::npos) {
        text += suffix;
    } else {
        text.insert(dot, suffix);
    }
    return cxfs::Filename(text);
}

// Undoes conflictFilename by peeling the stem from its end: closing bracket, digits, opening
// bracket, suffix. For "a_conflict(3).txt" the stem goes from "a_conflict(3)" over "a_conflict("
// and "a_conflict" to "a", which gives "a.txt" and 3.
std::pair<cxfs::Filename, std::optional<std::uint64_t>> removeConflictExtension(
    const cxfs::Filename& name) {
    const std::string& text = name.utf8();
    const auto dot = text.rfind('.');
    std::string stem = dot == std::string::npos ? text : text.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : text.substr(dot);
    const auto unchanged = std::make_pair(name, std::optional<std::uint64_t>());

    std::uint64_t counter = 0;
    if (stem.ends_with(')')) {
        stem.pop_back();
        // When only digits precede the bracket, find_last_not_of gives npos and adding 1 wraps to
        // 0; the stem then becomes empty and the name is returned unchanged.
        const auto digitsStart = stem.find_last_not_of("0123456789") + 1;
        const auto parsed = parseCounter(std::string_view(stem).substr(digitsStart));
        stem.erase(digitsStart);
        if (!parsed || stem.empty() || stem.back() != '(') {
            return unchanged;
        }
        counter = *parsed;
        stem.pop_back();
    }
    // At least one character must precede the suffix: the stem of "_conflict.txt" has 9 characters
    // where 10 are needed, so it is no conflict name and no empty base arises.
    if (stem.size() >= kConflictSuffix.size() + 1 && stem.ends_with(kConflictSuffix)) {
        stem.erase(stem.size() - kConflictSuffix.size());
        return {cxfs::Filename(stem + extension), counter};
    }
    return unchanged;
}

cxfs::AbsolutePath moveToFreeConflictName(const cxfs::AbsolutePath& source,
                                          const cxfs::AbsolutePath& folder,
                                          const cxfs::Filename& name,
                                          std::optional<std::uint64_t> skip,
                                          const cxfs::AbsolutePath& shownPath) {
    for (std::uint64_t counter = 0; counter < kConflictCounters; ++counter) {
        // With 1 skipped, the candidates are 0 and then 2 to 99, so 99 names remain.
        if (skip && *skip == counter) {
            continue;
        }
        const auto target = folder / conflictFilename(name, counter);
        // Test and rename in one step: a name taken meanwhile is never replaced.
        if (cxfs::renameNoReplace(source, target)) {
            return target;
        }
    }
    throw CxSyncException(
        SyncErrorType::cxSyncTooManyConflictedFiles,
        fmt::format("Conflict file rename limit has been reached for path '{}'", shownPath));
}

// Strips an existing suffix first so that suffixes do not pile up: "a_conflict.txt" becomes
// "a_conflict(1).txt", not "a_conflict_conflict.txt". The `file` passed in names the old path
// afterwards; go on with the returned information.
cxfs::FileInfo renameConflictedFile(const cxfs::FileInfo& file) {
    const auto [base, own] = removeConflictExtension(file.path.filename());
    return cxfs::FileInfo::fromPath(
        moveToFreeConflictName(file.path, file.path.parent(), base, own, file.path));
}

cxfs::AbsolutePath freshStagingPath(const cxfs::AbsolutePath& root, const cxfs::Filename& name) {
    const auto folder = root / kTmpDir;
    cxfs::createDirectories(folder);
    auto staged = folder / name;
    // Clears leftovers so that the caller starts from nothing; the returned path itself is not
    // created.
    cxfs::removeAll(staged);
    return staged;
}

void renameTempFile(const cxfs::AbsolutePath& root, const cxfs::FileInfo& file,
                    const journal::FileRecord& record) {
    const auto folder = root / kTmpDir;
    const auto target = folder / cxfs::Filename(record.node_id.toString());
    // Checked before anything changes, so a mismatch leaves both the file and an earlier parked
    // one where they are.
    if (file.localId != record.inode) {
        throw CxSyncException(SyncErrorType::cxSyncUnexpectedLocalId,
                              fmt::format("Expected local id '{}', but local id is '{}'",
                                          file.localId.get(), record.inode.get()));
    }
    cxfs::removeAll(target);
    cxfs::createDirectories(folder);
    cxfs::rename(file.path, target);
}

namespace {

// One handle serves the attribute's read and write and the time change. Directories must be
// allowed because folders carry the attribute too.
cxfs::FileHandle openForAttributes(const cxfs::FileInfo& file) {
    return cxfs::FileHandle::createHandle(
        file.path, cxfs::AccessFlag::Read | cxfs::AccessFlag::WriteAttributes,
        cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::AllowDirectory);
}

}  // namespace

void updateVexoID(const cxfs::FileInfo& file, const cxfs::VexoID& vexoId,
                  std::optional<std::int64_t> modTime) {
    const auto handle = openForAttributes(file);
    auto attr = cxfs::getVexoAttr(handle);
    // A valid attribute keeps its other fields and is written only when the identity differs; one
    // that is not valid for this local id is replaced whole.
    if (attr.isValid(file.localId)) {
        if (attr.vexoId != vexoId) {
            attr.vexoId = vexoId;
            cxfs::setVexoAttr(handle, attr);
        }
    } else {
        cxfs::setVexoAttr(
            handle, cxfs::VexoAttr(file.flags, file.pinState, file.localId, file.size, vexoId));
    }
    if (file.isFile() && modTime) {
        cxfs::setModificationTime(handle, *modTime);
    }
}

void updateVexoAttributes(const cxfs::FileInfo& file, const cxfs::VexoID& vexoId,
                          cxfs::PinState pinState, cxfs::TypeFileSize fileSize,
                          std::optional<std::int64_t> modTime) {
    const auto handle = openForAttributes(file);
    auto attr = cxfs::getVexoAttr(handle);
    if (attr.isValid(file.localId)) {
        // The three values are compared together, so a change in one or more costs a single write
        // and no change costs none.
        if (attr.vexoId != vexoId || attr.pinState != pinState || attr.fileSize != fileSize) {
            attr.vexoId = vexoId;
            attr.pinState = pinState;
            attr.fileSize = fileSize;
            cxfs::setVexoAttr(handle, attr);
        }
    } else {
        cxfs::setVexoAttr(handle,
                          cxfs::VexoAttr(file.flags, pinState, file.localId, file.size, vexoId));
    }
    if (modTime) {
        cxfs::setModificationTime(handle, *modTime);
    }
}

std::optional<cxutil::ErrorInfo> updateVexoAttributeFromRecord(
    const cxfs::AbsolutePath& root, const cxuuid::LockerID& lockerId, const cxfs::FileInfo& file,
    const std::shared_ptr<journal::Journal>& journal) {
    // The exception object is built only for its code and text and is not thrown. The path
    // parameter is generic because callers pass either a relative or an absolute path.
    auto failure = [](const auto& path, const std::string& reason) {
        return handleException(
            CxSyncException(SyncErrorType::cxSyncCouldNotUpdateVexoAttr,
                            fmt::format("Could not update vexo attributes of '{}', because of '{}'",
                                        path, reason)));
    };
    // Declared outside the try so that the handler can name the relative path once it is known,
    // and the absolute one when computing it was what failed.
    std::optional<cxfs::RelativePath> relative;
    try {
        relative = cxfs::RelativePath::create(file.path, root);
        const auto record = journal->get_file_record(*relative);
        if (!record) {
            return failure(*relative, "file record not found");
        }
        updateVexoAttributes(file, recordVexoId(*record, lockerId), cxfs::PinState::Unspecified,
                             record->file_size, record->mod_time);
        return std::nullopt;
    } catch (const cxfs::FilesystemException& e) {
        if (relative) {
            return failure(*relative, e.what());
        }
        return failure(file.path, e.what());
    }
}

cxutil::ErrorInfo handleException(const cxexception::CxException& exception) {
    return cxutil::ErrorInfo{static_cast<std::int32_t>(exception.errorCode()), exception.what()};
}

}  // namespace cxsync
