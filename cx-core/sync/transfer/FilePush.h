#pragma once

#include <memory>

#include "cxfs/Path.h"
#include "sync/tasks/LocalTasks.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxcore::sync {

class LockerData;

// Encrypted copies of files over 1 MiB being uploaded, below the locker folder: "<node id>.enc".
// Left after a failed upload until the next attempt for the node removes it. Smaller files are
// sealed and sent from memory.
extern const cxfs::RelativePath kEncPath;  // ".cxsync/enc"

// Makes sure cloud storage holds an encrypted object with exactly the task's content and stores
// where it is in the task (`setUploadInfo`): the object of the node the task's `upload_info`
// names in `reused_from` when its checksum, size, key and object agree, else an object of the
// locker's uploaded-object cache with the same checksum and size, else a fresh upload under a new
// random key and IV, whose record then goes to the context's uploaded-object records (kept while
// the delayed journal holds its transaction).
//
// Raises CxCoreException 4002 (task of another locker; before anything else), 4005 (offloaded
// file and nothing to reuse), 4001 (no ".cxsync"), 4000 (the content differs from what change
// detection saw; nothing is uploaded). Encryption, upload and journal errors pass through; the
// task then has no upload result from this push. Runs on the caller's thread; the file is read
// once, streamed through the staging file when it is over 1 MiB.
void pushFile(const cxfs::AbsolutePath& lockerPath,
              const std::shared_ptr<cxsync::AddLocalTask>& task, LockerData& lockerData,
              const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi);
void pushFile(const cxfs::AbsolutePath& lockerPath,
              const std::shared_ptr<cxsync::ModifyLocalTask>& task, LockerData& lockerData,
              const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi);

}  // namespace cxcore::sync
