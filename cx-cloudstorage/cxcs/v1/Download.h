#pragma once

#include <memory>
#include <string>

#include "cxcs/CloudStorageApi.h"
#include "cxfs/Path.h"
#include "cxuuid/Uuid.h"

namespace cxutil {
class Progress;
}

namespace cxcs::v1 {

// Writes the object's bytes into the target file, streamed through a temporary file beside it
// that replaces the target only once the whole object has arrived: after any failure the old
// target is untouched and no partial file is left. The parent folder must exist.
// Throws CxCloudstorageException FailedToPerformDownload naming the target.
void downloadToPath(const cxuuid::CloudFileID& objectId, cxfs::AbsolutePath target,
                    std::shared_ptr<cxutil::Progress> progress,
                    std::shared_ptr<CloudStorageApi> api);

// The object's bytes in memory, for small objects (icons, metadata). Throws
// CxCloudstorageException FailedToPerformDownload naming "data stream".
std::string downloadDirect(const cxuuid::CloudFileID& objectId,
                           std::shared_ptr<cxutil::Progress> progress,
                           std::shared_ptr<CloudStorageApi> api);

}  // namespace cxcs::v1
