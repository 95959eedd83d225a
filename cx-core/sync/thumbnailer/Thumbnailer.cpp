/*
 * Hands the three public calls on to ThbnMakeQt with their arguments unchanged and keeps no state,
 * so every rule about formats and limits is applied there.
 */
#include "thumbnailer/Thumbnailer.h"

#include "thumbnailer/ThbnMakeQt.h"

namespace thumbnailer {

Thumbnail getThumbnail(const std::filesystem::path& path, ImgSize size, ImgFormat format) {
    return ThbnMakeQt::getThumbnailInternal(path, size, format);
}

bool mayBePicture(const std::filesystem::path& path) noexcept {
    return ThbnMakeQt::mayBePicture(path);
}

bool mayStartPicture(std::span<const std::byte> head) noexcept {
    return ThbnMakeQt::mayStartPicture(head);
}

}  // namespace thumbnailer
