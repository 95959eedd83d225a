#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "thumbnailer/Thumbnailer.h"

class QImage;

namespace thumbnailer {

// The thumbnail source of this platform: Qt's image readers decode the picture straight to the
// box size (from the header's size, checked first), Qt's JPEG writer encodes it. Needs no
// display and no application object. Internal to the thumbnailer.
class ThbnMakeQt {
public:
    // As getThumbnail.
    static Thumbnail getThumbnailInternal(const std::filesystem::path& path, ImgSize size,
                                          ImgFormat format);
    // As mayBePicture.
    static bool mayBePicture(const std::filesystem::path& path) noexcept;
    // As mayStartPicture.
    static bool mayStartPicture(std::span<const std::byte> head) noexcept;
    // JPEG bytes of the image at quality 0.6, transparency laid over white. Throws ThbnException
    // FailedToCreateThumbnailData, FailedToCreateThumbnailDestination,
    // FailedToSaveThumbnailToDestination or ThumbnailTooLarge.
    static std::vector<std::uint8_t> imageToBytes(const QImage& image);
};

}  // namespace thumbnailer
