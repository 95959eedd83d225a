#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace thumbnailer {

// The edge, in pixels, of the square box the thumbnail fits into.
enum class ImgSize : std::uint32_t {
    Size256 = 256,
};

// Copied into the result; the data is JPEG whatever the value.
enum class ImgFormat : std::uint32_t {
    Jpeg = 0,
};

struct Thumbnail {
    ImgFormat format = ImgFormat::Jpeg;
    ImgSize size = ImgSize::Size256;
    std::vector<std::uint8_t> data;  // JPEG, at most kMaxThumbnailBytes
};

inline constexpr std::size_t kMaxThumbnailBytes = 102400;
// Pictures with more pixels than this are refused from their header alone, before any decoding.
inline constexpr std::uint64_t kMaxSourcePixels = 100'000'000;

// A JPEG picture of the regular file's content that fits a size x size box (never enlarged),
// made in this process from the file alone: no other program, no shared thumbnail cache. A
// symbolic link is not followed. Safe to call from any thread without an application object.
// Throws ThbnException: FailedToAllocateDefaultIconFilePath for a path that is not absolute;
// FailedQLToGenerateThumbnail when the file is missing, is no regular file, is no picture of a
// known format or cannot be decoded; ThumbnailTooLarge for a picture above kMaxSourcePixels or
// a thumbnail longer than kMaxThumbnailBytes; FailedToCreateThumbnailDestination and
// FailedToSaveThumbnailToDestination when the JPEG encoding fails.
Thumbnail getThumbnail(const std::filesystem::path& path, ImgSize size, ImgFormat format);

// False only when the regular file was read and its first bytes begin no picture format that
// getThumbnail takes: getThumbnail then fails for any file of the same content. True otherwise,
// also when the file cannot be read. Reads a few bytes; never throws.
bool mayBePicture(const std::filesystem::path& path) noexcept;
// The same for a content whose first bytes (or all of it, when shorter) the caller holds.
bool mayStartPicture(std::span<const std::byte> head) noexcept;

}  // namespace thumbnailer
