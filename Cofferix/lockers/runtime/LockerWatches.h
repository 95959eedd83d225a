#pragma once

#include <memory>

#include "fswatch/SelfWatch.h"
#include "fswatch/TreeWatch.h"
#include "lockers/runtime/Locker.h"

namespace cofferix {

// The watches of one locker in place of its file presenters.
struct Locker::Watches {
    // The mounted volume, from `mounted` until `unmounting`.
    std::unique_ptr<fswatch::TreeWatch> mountPoint;
    // The locker folder with its encrypted files, of a local locker only
    // (`LockerEncryptedFilesChangesHandler`).
    std::unique_ptr<fswatch::TreeWatch> cipherDirChangesHandler;
    // The locker folder itself (`LockerTitleRenameHandler`).
    std::unique_ptr<fswatch::SelfWatch> lockerTitleRenameHandler;
    // The folder the watches were made for: the one the user's list knows.
    QUrl watchedContainerURL;
};

}  // namespace cofferix
