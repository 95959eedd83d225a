/*
 * Plain value types that carry upload and download requests and answers between the service client
 * and the transfer code.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cxuuid/Uuid.h"

namespace cxcs::v1 {

// Records of the service's version-1 interface; each field is named after its JSON key.

struct InputFileUploadRequest {
    // One part per chunk of the source.
    std::uint64_t parts_count = 0;
};

struct PartUpload {
    std::uint64_t part_number = 0;
    std::string url;
};

struct FileUploadResponse {
    std::string upload_id;
    std::vector<PartUpload> upload_parts;  // in the service's order
};

// Proof that one part was stored: the number the service gave it and the entity tag from its
// upload response.
struct CompletedUploadPart {
    CompletedUploadPart(std::uint64_t partNumber, std::string_view entityTag)
        : part_number(partNumber), etag(entityTag) {}

    std::uint64_t part_number = 0;
    std::string etag;
};

struct InputFileUploadFinalization {
    cxuuid::LockerID locker_id;
    std::string upload_id;
    std::vector<CompletedUploadPart> completed_upload_parts;
};

struct UploadedObject {
    std::string upload_id;
    cxuuid::CloudFileID uploaded_object_id;
    std::chrono::system_clock::time_point created_at;
};

// The id lets the caller check that the URL belongs to the object it asked for.
struct FileDownloadObjectResponse {
    cxuuid::CloudFileID uploaded_object_id;
    std::string url;
};

}  // namespace cxcs::v1
