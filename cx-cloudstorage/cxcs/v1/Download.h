#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cxcs/CloudStorageApi.h"
#include "cxfs/Path.h"
#include "cxuuid/Uuid.h"

namespace cxutil {
class Progress;
}

namespace cxcs::v1 {

// Every download is bounded by the size its caller expects (maxBytes): an object that grows past
// it is cut off at the bound and fails with the reason "Object is larger than the expected {}
// bytes", so a service cannot fill the memory or the disk.

// Writes the object's bytes into the target file, streamed through a temporary file beside it
// ".cxdownload-<uuid>" that replaces the target only once the whole object has arrived: after
// any failure the old target is untouched and no partial file is left. The parent folder must
// exist. Throws CxCloudstorageException FailedToPerformDownload naming the target.
void downloadToPath(const cxuuid::CloudFileID& objectId, cxfs::AbsolutePath target,
                    std::shared_ptr<cxutil::Progress> progress,
                    std::shared_ptr<CloudStorageApi> api, std::uint64_t maxBytes);

// The object's bytes in memory, for small objects (icons, metadata). Throws
// CxCloudstorageException FailedToPerformDownload naming "data stream".
std::string downloadDirect(const cxuuid::CloudFileID& objectId,
                           std::shared_ptr<cxutil::Progress> progress,
                           std::shared_ptr<CloudStorageApi> api, std::uint64_t maxBytes);

// Removes the temporary files that downloads into this folder left when their process was
// killed. Only for a folder no download is writing into; failures are logged, never thrown.
void removeDownloadLeftovers(const cxfs::AbsolutePath& folder) noexcept;

}  // namespace cxcs::v1
