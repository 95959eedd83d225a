/*
 * Constructs upload results with or without a file key and renders them as text.
 */
#include "sync/tasks/UploadInfo.h"

#include <fmt/format.h>

#include <utility>

namespace cxsync {

UploadInfo::UploadInfo(FileKey fileKey, cxuuid::CloudFileID fileId,
                       std::optional<cxfs::VexoID> reusedFrom)
    : file_key(std::move(fileKey)), file_id(fileId), reused_from(std::move(reusedFrom)) {}

// Leaves file_key empty, so complete() is false until a key is assigned.
UploadInfo::UploadInfo(cxuuid::CloudFileID fileId, std::optional<cxfs::VexoID> reusedFrom)
    : file_id(fileId), reused_from(std::move(reusedFrom)) {}

std::string UploadInfo::toString() const {
    // An absent reused_from is shown as '', so the three fields appear in every text.
    return fmt::format("UploadInfo(file_key = '{}', file_id = '{}', reused_from = '{}')",
                       file_key ? "present" : "absent", file_id.toString(),
                       reused_from ? reused_from->toString() : std::string());
}

}  // namespace cxsync
