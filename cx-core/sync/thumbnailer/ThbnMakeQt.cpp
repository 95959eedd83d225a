#include "thumbnailer/ThbnMakeQt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "cxfs/FileHandle.h"
#include "cxfs/FilesystemException.h"
#include "thumbnailer/ThbnException.h"

namespace thumbnailer {

namespace {

constexpr int kJpegQuality = 60;  // the 0.6 of a lossy quality between 0 and 1

// Formats whose readers take only the file's own bytes: no vector formats, which may load
// further files that the picture names.
constexpr std::array<std::string_view, 8> kAllowedFormats{"bmp", "gif", "jpeg", "jpg",
                                                          "pbm", "pgm", "png",  "ppm"};

[[noreturn]] void throwNoImage() {
    throw ThbnException(ThbnException::FailedQLToGenerateThumbnail,
                        "QL failed tp generate preview");
}

[[noreturn]] void throwTooLarge() {
    throw ThbnException(ThbnException::ThumbnailTooLarge, "Thumbnail is too large");
}

cxfs::AbsolutePath toAbsolute(const std::filesystem::path& path) {
    if (!path.is_absolute()) {
        throw ThbnException(ThbnException::FailedToAllocateDefaultIconFilePath,
                            "Failed to allocate default file icon");
    }
    try {
        return cxfs::AbsolutePath(path);
    } catch (const cxfs::FilesystemException&) {
        throw ThbnException(ThbnException::FailedToAllocateDefaultIconFilePath,
                            "Failed to allocate default file icon");
    }
}

std::optional<cxfs::FileHandle> openRegularFile(const cxfs::AbsolutePath& path) {
    try {
        cxfs::FileHandle handle(path, cxfs::AccessFlag::Read, cxfs::CreationFlag::OpenExisting,
                                cxfs::ExtraFlag::None);
        struct stat status {};
        if (::fstat(handle.descriptor(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return std::nullopt;
        }
        return handle;
    } catch (const cxfs::FilesystemException&) {
        return std::nullopt;
    }
}

bool isAllowedFormat(const QByteArray& format) {
    const std::string_view name(format.constData(), static_cast<std::size_t>(format.size()));
    return std::find(kAllowedFormats.begin(), kAllowedFormats.end(), name) != kAllowedFormats.end();
}

// Whether the first bytes may start a picture of an allowed format: each format's reader asks
// for no less. Most files of a locker are no pictures, and asking every reader the library has
// costs more than the rest of their sync.
constexpr std::size_t kHeadBytes = 4;

bool mayBeAllowedFormat(std::string_view head) {
    const bool netpbm = head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6';
    return netpbm || head.starts_with("BM") || head.starts_with("GIF8") ||
           head.starts_with("\xFF\xD8") || head.starts_with("\x89PNG");
}

// The picture decoded at most edge x edge pixels; its size is read and checked first.
QImage readScaled(QIODevice& device, int edge) {
    const QByteArray head = device.peek(kHeadBytes);
    if (!mayBeAllowedFormat(
            std::string_view(head.constData(), static_cast<std::size_t>(head.size())))) {
        throwNoImage();
    }
    QImageReader reader(&device);
    if (!isAllowedFormat(reader.format())) {
        throwNoImage();
    }
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty()) {
        throwNoImage();
    }
    const auto pixels = static_cast<std::uint64_t>(original.width()) *
                        static_cast<std::uint64_t>(original.height());
    if (pixels > kMaxSourcePixels) {
        throwTooLarge();
    }
    if (original.width() > edge || original.height() > edge) {
        QSize scaled = original.scaled(edge, edge, Qt::KeepAspectRatio);
        scaled = scaled.expandedTo(QSize(1, 1));
        reader.setScaledSize(scaled);
    }
    // Pictures carry their orientation; the box is square, so turning keeps the fit.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        throwNoImage();
    }
    return image;
}

}  // namespace

Thumbnail ThbnMakeQt::getThumbnailInternal(const std::filesystem::path& path, ImgSize size,
                                           ImgFormat format) {
    const cxfs::AbsolutePath absolute = toAbsolute(path);
    const std::optional<cxfs::FileHandle> handle = openRegularFile(absolute);
    if (!handle) {
        throwNoImage();
    }
    QFile file;
    if (!file.open(handle->descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throwNoImage();
    }
    const QImage image = readScaled(file, static_cast<int>(size));
    return Thumbnail{format, size, imageToBytes(image)};
}

bool ThbnMakeQt::mayBePicture(const std::filesystem::path& path) noexcept {
    try {
        const std::optional<cxfs::FileHandle> handle = openRegularFile(toAbsolute(path));
        if (!handle) {
            return true;  // not read: nothing known of the content
        }
        char head[kHeadBytes];
        const auto count = ::pread(handle->descriptor(), head, sizeof head, 0);
        if (count < 0) {
            return true;
        }
        return mayBeAllowedFormat(std::string_view(head, static_cast<std::size_t>(count)));
    } catch (...) {
        return true;
    }
}

bool ThbnMakeQt::mayStartPicture(std::span<const std::byte> head) noexcept {
    const auto first = head.first(std::min(head.size(), kHeadBytes));
    return mayBeAllowedFormat(
        std::string_view(reinterpret_cast<const char*>(first.data()), first.size()));
}

std::vector<std::uint8_t> ThbnMakeQt::imageToBytes(const QImage& image) {
    // JPEG has no transparency: lay the picture over white rather than letting it turn black.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        throw ThbnException(ThbnException::FailedToCreateThumbnailData,
                            "Failed to create mutable thumbnail data");
    }
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.canWrite()) {
        throw ThbnException(ThbnException::FailedToCreateThumbnailDestination,
                            "Failed to create thumbnail image");
    }
    if (!writer.write(opaque)) {
        throw ThbnException(ThbnException::FailedToSaveThumbnailToDestination,
                            "Failed to save thumbnail image");
    }
    if (static_cast<std::size_t>(bytes.size()) > kMaxThumbnailBytes) {
        throwTooLarge();
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return std::vector<std::uint8_t>(begin, begin + bytes.size());
}

}  // namespace thumbnailer
