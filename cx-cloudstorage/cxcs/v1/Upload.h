#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cxcs/CloudStorageApi.h"
#include "cxfs/Path.h"
#include "cxuuid/Uuid.h"

namespace cxutil {
class Progress;
}

namespace cxcs::v1 {

struct UploadResult {
    cxuuid::CloudFileID uploaded_object_id;
    std::chrono::system_clock::time_point created_at;
};

// Stores the file as one object of the locker in a multipart upload: checks the quota, asks for
// one part URL per chunk of chunkSize bytes (5000000 to 5000000000; an empty source is one part
// of 0 bytes), sends the chunks in parallel, sends the still failing ones again up to `retries`
// times, and completes the object. The file is read chunk by chunk, never held whole, and never
// changed. Progress and api must not be empty.
//
// Every failure is a CxCloudstorageException FailedToPerformUpload naming the file (or "data
// stream") with the cause as its reason: the quota too small, an answer of the service that
// does not fit the request, the attempts used up, the completion failed.
UploadResult uploadFile(const cxfs::AbsolutePath& file, const cxuuid::LockerID& lockerId,
                        std::shared_ptr<cxutil::Progress> progress,
                        std::shared_ptr<CloudStorageApi> api, std::uint64_t chunkSize,
                        std::uint64_t retries);

// The same for bytes in memory, held until the call returns.
UploadResult uploadData(std::vector<std::byte> data, const cxuuid::LockerID& lockerId,
                        std::shared_ptr<cxutil::Progress> progress,
                        std::shared_ptr<CloudStorageApi> api, std::uint64_t chunkSize,
                        std::uint64_t retries);

}  // namespace cxcs::v1
