#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "cxexception/CxException.h"
#include "cxfs/FileInfo.h"
#include "cxfs/Path.h"
#include "cxutil/ErrorInfo.h"
#include "sync/journal/Records.h"

// How the sync engine looks at and changes the unlocked locker folder. Paths are absolute unless
// said otherwise. Works on a plain folder and through a mounted locker alike.
//
// Errors: cxfs::FilesystemException for file-system failures other than an absent item, and
// the CxSyncException types named below. No shared state; any thread may call.
namespace cxsync {

namespace journal {
class Journal;
}

// Where files are parked during a sync, below the locker folder: ".cxsync/tmp". A parked file
// is named by its node id's text.
extern const cxfs::RelativePath kTmpDir;

// Where an item is made whole before it is moved to its place: `name` in the temporary folder
// (which is created), never a parked file's bare node id. What a killed maker left there is
// removed first.
cxfs::AbsolutePath freshStagingPath(const cxfs::AbsolutePath& root, const cxfs::Filename& name);

// The file information of a file or directory; none for an absent item, a symbolic link or an
// unsupported item (removed as well when `removeUnsupported`).
std::optional<cxfs::FileInfo> getFileInfo(const cxfs::AbsolutePath& path, bool removeUnsupported);

// The item that a journal record describes: at its place when kind, exact name, size, local id
// and cloud identity match, else the parked file of its node with the record's local id.
std::optional<cxfs::FileInfo> getFileInfoFromPredecessor(const cxfs::AbsolutePath& root,
                                                         const journal::FileRecord& record,
                                                         const cxuuid::LockerID& lockerId);

// The parked file of a node (with that local id, when one is given); none when there is none
// or it cannot be read.
std::optional<cxfs::FileInfo> findTempFile(const cxfs::AbsolutePath& root,
                                           const cxuuid::NodeID& nodeId,
                                           std::optional<cxfs::TypeLocalFileID> localId);

// Whether a file's size and SHA-1 are these (read from its content; no checksum is no match).
bool sameContent(const cxfs::FileInfo& file, FileSize size, const std::optional<Sha1>& checksum);

// Whether a file holds what a file record recorded: it is offloaded (its content is the
// record's in the cloud), or its size and SHA-1 are the record's.
bool holdsRecordedContent(const cxfs::FileInfo& file, const journal::FileRecord& record);

// Removes the item a record describes (at its place or parked), with its journal records, but
// only where it is exactly what the journal recorded. True when nothing of it is left; false
// when something stayed (a changed file, a folder holding entries the journal does not know or
// that never sync, such as hidden ones), which then keeps its record.
bool removePredecessorFromFilesystem(const cxfs::AbsolutePath& root,
                                     const journal::FileRecord& record,
                                     const std::shared_ptr<journal::Journal>& journal);

// stem + "_conflict" [+ "(" counter ")"] + extension; the extension starts at the last ".".
cxfs::Filename conflictFilename(const cxfs::Filename& name, std::uint64_t counter);
// The name without its conflict suffix and the counter (0 for a plain "_conflict"); the name
// unchanged and no counter when it is not a conflict name.
std::pair<cxfs::Filename, std::optional<std::uint64_t>> removeConflictExtension(
    const cxfs::Filename& name);
// Renames the file to its first free conflict name (counters 0 to 99, its own skipped), never
// replacing anything, and returns its new information. Throws CxSyncException 36 when all 100
// names are taken.
cxfs::FileInfo renameConflictedFile(const cxfs::FileInfo& file);
// Moves `source` to the first free conflict name of `name` in `folder` (counters 0 to 99, `skip`
// left out), never replacing anything, and returns where it went. Throws CxSyncException 36,
// naming `shownPath`, when all 100 names are taken.
cxfs::AbsolutePath moveToFreeConflictName(const cxfs::AbsolutePath& source,
                                          const cxfs::AbsolutePath& folder,
                                          const cxfs::Filename& name,
                                          std::optional<std::uint64_t> skip,
                                          const cxfs::AbsolutePath& shownPath);

// Parks the file under its record's node id, replacing an earlier parked file of that node.
// Throws CxSyncException 33 when the file's local id is not the record's.
void renameTempFile(const cxfs::AbsolutePath& root, const cxfs::FileInfo& file,
                    const journal::FileRecord& record);

// Writes the cloud identity into the item's attribute (a new attribute from the file
// information when it has no valid one); sets a file's (never a folder's) modification time.
void updateVexoID(const cxfs::FileInfo& file, const cxfs::VexoID& vexoId,
                  std::optional<std::int64_t> modTime);
// Writes identity, pin state and size into a valid attribute, or a new attribute with the
// file's own size; sets the modification time of files and folders.
void updateVexoAttributes(const cxfs::FileInfo& file, const cxfs::VexoID& vexoId,
                          cxfs::PinState pinState, cxfs::TypeFileSize fileSize,
                          std::optional<std::int64_t> modTime);
// updateVexoAttributes from the item's journal record; the error (type 93) is returned, not
// thrown.
std::optional<cxutil::ErrorInfo> updateVexoAttributeFromRecord(
    const cxfs::AbsolutePath& root, const cxuuid::LockerID& lockerId, const cxfs::FileInfo& file,
    const std::shared_ptr<journal::Journal>& journal);

cxutil::ErrorInfo handleException(const cxexception::CxException& exception);

// The record's cloud identity in the given locker.
cxfs::VexoID recordVexoId(const journal::FileRecord& record, const cxuuid::LockerID& lockerId);

}  // namespace cxsync
