#pragma once

#include "cxfs/Path.h"

// The hidden folder at a locker's root that keeps the sync state: R/.cxsync/journals holds the
// journal databases, R/.cxsync/icons the icon cache.
namespace cxsync::common {

extern const cxfs::RelativePath kCxSyncHiddenDirectory;   // ".cxsync"
extern const cxfs::RelativePath kCxSyncJournalDirectory;  // "journals"
extern const cxfs::RelativePath kCxSyncIconsDirectory;    // "icons"

// Each creates what is missing (an existing folder is fine) and returns the folder's path.
// Throws cxfs::FilesystemException type 63 when a folder cannot be made, also when a file
// occupies one of the names.
cxfs::AbsolutePath createHiddenSyncDirectory(const cxfs::AbsolutePath& root);
cxfs::AbsolutePath createJournalsDirectory(const cxfs::AbsolutePath& root);
cxfs::AbsolutePath createIconsDirectory(const cxfs::AbsolutePath& root);

}  // namespace cxsync::common
