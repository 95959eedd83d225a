/*
 * Converts icon lists to and from a protobuf PreviewList and moves that form, encrypted with
 * AES-256-GCM, to and from the storage service. On the way up, uploadIcons serialises, encrypts,
 * writes the ciphertext to a temporary file and hands that to uploadFile. Key, IV and tag are not
 * part of the stored object: they go into the returned reference, without which the object cannot
 * be opened. downloadIcons takes the same steps backwards, with the object held in memory.
 */
#include "cxcs/v1/Icons.h"

#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "cxcrypto/AesGcm.h"
#include "cxcrypto/Hash.h"
#include "cxcrypto/Symmetric.h"
#include "cxcs/CloudStorageApi.h"
#include "cxcs/CloudStorageLog.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxcs/internal/TemporaryFile.h"
#include "cxcs/v1/Download.h"
#include "cxcs/v1/Upload.h"
#include "cxlog/Log.h"
#include "cxutil/Progress.h"
#include "icons.pb.h"

namespace cxcs::v1 {

namespace {
constexpr std::uint64_t kIconsChunkSize = 5'000'000'000;
// Counted on top of the first try: uploadFile makes up to four rounds, attempts 0 to 3.
constexpr std::uint64_t kIconsRetries = 3;

// Copies exactly N bytes without comparing lengths, so the span must hold at least N.
template <std::size_t N>
std::array<std::uint8_t, N> toArray(std::span<const std::byte> bytes) {
    std::array<std::uint8_t, N> out{};
    std::memcpy(out.data(), bytes.data(), N);
    return out;
}

}  // namespace

// Writes one entry per icon, in the order given. The checksum is stored as text with its SHA-1
// prefix, the form parseIcons() reads back.
std::vector<std::byte> serializeIcons(const std::vector<IconPreview>& icons) {
    PreviewList list;
    for (const auto& entry : icons) {
        auto* preview = list.add_filepreviews();
        preview->set_file_id(cxuuid::toString(entry.file_id));
        preview->set_icon(reinterpret_cast<const char*>(entry.icon.data()), entry.icon.size());
        preview->set_file_checksum(cxcrypto::sha1::addSha1Prefix(entry.file_checksum));
    }
    std::vector<std::byte> bytes(list.ByteSizeLong());
    if (!list.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()))) {
        throw CxCloudstorageException(CxCloudstorageException::FailedToParseFromProtobufStream,
                                      "Failed to serialize PreviewList to protobuf stream");
    }
    return bytes;
}

// Inverse of serializeIcons(); the entries keep their order, and an empty input gives an empty
// list.
std::vector<IconPreview> parseIcons(std::string_view plain) {
    PreviewList list;
    // ParseFromArray takes its length as an int, so the size is compared before the cast.
    // 3,000,000,000 bytes exceed the limit of 2,147,483,647 and would otherwise turn into a
    // negative length.
    if (plain.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !list.ParseFromArray(plain.data(), static_cast<int>(plain.size()))) {
        throw CxCloudstorageException(
            CxCloudstorageException::FailedToParseFromProtobufStream,
            fmt::format("Failed to parse {} from protobuf stream", "PreviewList"));
    }
    std::vector<IconPreview> icons;
    icons.reserve(static_cast<std::size_t>(list.filepreviews_size()));
    for (const auto& preview : list.filepreviews()) {
        IconPreview entry;
        // An id or checksum that its parser rejects with an exception ends the whole call; the
        // entries read so far are not returned.
        entry.file_id = cxuuid::fromString(preview.file_id());
        entry.icon.assign(preview.icon().begin(), preview.icon().end());
        entry.file_checksum = cxcrypto::sha1::parseSha1Prefix(preview.file_checksum());
        icons.push_back(std::move(entry));
    }
    return icons;
}

std::optional<cxsync::IconsReference> uploadIcons(const cxfs::AbsolutePath& directory,
                                                  const std::vector<IconPreview>& icons,
                                                  const cxuuid::LockerID& lockerId,
                                                  std::shared_ptr<CloudStorageApi> api) {
    cxlog::log(cxlog::Level::info, kCloudStorageLog, "Upload icons for locker '{}'",
               lockerId.toString());
    const auto plain = serializeIcons(icons);
    // GCM loses its protection when a key and IV pair is used twice, so both are drawn anew for
    // each upload.
    cxcrypto::Aes256Key key;
    cxcrypto::rng::generateRandomBytes(key.span());
    std::array<std::byte, 16> iv{};
    cxcrypto::rng::generateRandomBytes(iv);
    const auto encrypted = cxcrypto::aesgcm::encrypt256(key, iv, plain);

    // Named by the content, made unique per upload: two uploads of the same icons into one
    // folder must not write or remove each other's file.
    const internal::TemporaryFile file(
        directory.native() /
        (encrypted.sha1.toHexString() + "-" + cxuuid::toString(cxuuid::makeUuidV4()) + ".icons"));
    {
        // One check after close() is enough: a failed open or write leaves the stream in a failed
        // state, and closing flushes the rest. The block also makes sure the file is complete
        // before uploadFile() reads it.
        std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(encrypted.data.data()),
                  static_cast<std::streamsize>(encrypted.data.size()));
        out.close();
        if (out.fail()) {
            cxlog::log(cxlog::Level::error, kCloudStorageLog,
                       "Could not write the icons of locker '{}' to '{}'", lockerId.toString(),
                       file.path().string());
            return std::nullopt;
        }
    }
    try {
        // The temporary file is a local of the whole function, so it outlives the upload and is
        // removed on return, whether that is with a reference or with nothing.
        const auto result =
            uploadFile(cxfs::AbsolutePath(file.path()), lockerId, cxutil::Progress::create(),
                       std::move(api), kIconsChunkSize, kIconsRetries);
        // The tag was not written to the file; this reference is where the reader gets it from.
        return cxsync::IconsReference(result.uploaded_object_id, toArray<32>(key.span()),
                                      toArray<16>(iv), toArray<16>(encrypted.tag));
    } catch (const std::exception& e) {
        cxlog::log(cxlog::Level::error, kCloudStorageLog,
                   "Upload of the icons of locker '{}' failed: {}", lockerId.toString(), e.what());
        return std::nullopt;
    }
}

std::vector<IconPreview> downloadIcons(const cxuuid::CloudFileID& objectId,
                                       const cxsync::IconsReference& reference,
                                       std::shared_ptr<CloudStorageApi> api) {
    cxlog::log(cxlog::Level::info, kCloudStorageLog, "Download icons '{}'", objectId.toString());
    // The bound is 134,217,728 bytes; a larger object fails here, before any decryption.
    const auto stored =
        downloadDirect(objectId, cxutil::Progress::create(), std::move(api), kMaxIconsObjectBytes);
    const auto key = cxcrypto::Aes256Key::fromBytes(std::as_bytes(std::span(reference.key)));
    cxcrypto::aesgcm::DataTagPair input;
    const auto* bytes = reinterpret_cast<const std::byte*>(stored.data());
    input.data.assign(bytes, bytes + stored.size());
    // The tag comes from the reference and not from the stored object, so decryption fails when
    // the object's bytes differ from those that were uploaded.
    std::memcpy(input.tag.data(), reference.tag.data(), input.tag.size());
    const auto plain =
        cxcrypto::aesgcm::decrypt256(key, std::as_bytes(std::span(reference.iv)), input);
    // The view points into plain, which lives until parseIcons() has copied the entries out.
    return parseIcons(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

}  // namespace cxcs::v1
