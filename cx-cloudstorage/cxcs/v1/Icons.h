#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxfs/Path.h"
#include "cxuuid/Uuid.h"
#include "sync/IconsReference.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxcs::v1 {

// One thumbnail of a locker file.
struct IconPreview {
    cxuuid::Uuid file_id{};              // the file's node id
    std::vector<std::uint8_t> icon;      // image bytes, opaque here
    cxcrypto::Sha1Digest file_checksum;  // of the content the icon was made from

    friend bool operator==(const IconPreview&, const IconPreview&) = default;
};

// Serialises the entries as the icons object's plain form, encrypts it under a fresh AES-256-GCM
// key and IV, and uploads it as a new object of the locker through a temporary file of its own
// in `directory` (which must exist). Returns the new object's reference, or nothing when the
// temporary file could not be written or the upload failed (logged; the temporary file is gone
// either way). Serialisation and encryption failures are thrown as their own errors.
std::optional<cxsync::IconsReference> uploadIcons(const cxfs::AbsolutePath& directory,
                                                  const std::vector<IconPreview>& icons,
                                                  const cxuuid::LockerID& lockerId,
                                                  std::shared_ptr<CloudStorageApi> api);

// Fetches the icons object and opens it with the reference's key, IV and tag. Throws
// CxCloudstorageException FailedToPerformDownload, the decryption's CryptoException for a wrong
// key or a changed object, FailedToParseFromProtobufStream for a plain form that does not parse,
// and the UUID and checksum parsers' errors. An object larger than kMaxIconsObjectBytes is not
// read past that bound.
inline constexpr std::uint64_t kMaxIconsObjectBytes = 128 * 1024 * 1024;
std::vector<IconPreview> downloadIcons(const cxuuid::CloudFileID& objectId,
                                       const cxsync::IconsReference& reference,
                                       std::shared_ptr<CloudStorageApi> api);

// The plain form and back (the second throws as downloadIcons does after decryption).
std::vector<std::byte> serializeIcons(const std::vector<IconPreview>& icons);
std::vector<IconPreview> parseIcons(std::string_view plain);

}  // namespace cxcs::v1
