#pragma once

#include "cxfs/Path.h"

namespace cxcore::sync {

// The working folder `staging` (".cxsync/enc", ".cxsync/txn") of a locker, made when missing.
// Raises CxCoreException 4001 "No '.cxsync' directory exist." when the locker has no ".cxsync"
// folder (nothing is made then), and cxfs::FilesystemException 63 when the folder cannot be made.
cxfs::AbsolutePath prepareStagingDirectory(const cxfs::AbsolutePath& lockerPath,
                                           const cxfs::RelativePath& staging);

}  // namespace cxcore::sync
