/*
 * Paints up to five entry images over each other, each turned by a random tilt, into one picture.
 * Both public overloads end in the same template, which finds an entry's image by overload on the
 * entry type; models are first reduced to borrowed raw pointers to match it. The tilts are all
 * drawn before painting starts.
 */
#include "browser/models/StackedPreview.h"

#include <QPainter>
#include <algorithm>

#include "common/images/ImageUtilities.h"
#include "common/images/NamedImages.h"

namespace cofferix {

namespace {

constexpr int kMaxPiledEntries = 5;
constexpr int kMaxTiltDegrees = 14;
constexpr qreal kPileScale = 2;

// A model's decoded `iconString`, else its thumbnail; a preview file's "preview" for a folder,
// else its thumbnail with "fileIcon" as the last resort.
QImage pileEntryImage(const FileViewModel* file, QSize size) {
    // Decoding is strict: a bad character gives no data at all, and the entry falls back to its
    // thumbnail, as it does when the bytes are no readable image.
    if (const auto& icon = file->iconString()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            icon->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            QImage image = QImage::fromData(*decoded);
            if (!image.isNull()) {
                return image;
            }
        }
    }
    return file->thumbnail(size);
}

QImage pileEntryImage(const PreviewFile& file, QSize size) {
    return file.isDirectory ? NamedImages::image(QStringLiteral("preview"), size)
                            : thumbnail(file.url, false, size);
}

template <class Entry>
QImage pileOf(const std::vector<Entry>& files, int width, int height, QRandomGenerator& random) {
    const QSize size(width, height);
    // A single entry skips the canvas, so nothing is drawn from `random` and the result keeps the
    // size its source gave it.
    if (files.size() == 1) {
        return pileEntryImage(files.front(), size);
    }
    // For 100 × 80 points this makes 200 × 160 pixels. The ratio is set before the painter opens,
    // so the drawing below counts in points.
    QImage canvas(size * kPileScale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(kPileScale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::size_t count = std::min<std::size_t>(files.size(), kMaxPiledEntries);
    const std::vector<int> tilts = stackedPreviewTilts(count, random);
    for (std::size_t i = 0; i < count; ++i) {
        // A null image leaves a gap in the pile but still uses up its tilt, so the others keep
        // theirs. The turned image is scaled to fill the whole rectangle.
        const QImage turned = rotated(pileEntryImage(files[i], size), tilts[i]);
        if (!turned.isNull()) {
            painter.drawImage(QRectF(0, 0, width, height), turned);
        }
    }
    return canvas;
}

}  // namespace

std::vector<int> stackedPreviewTilts(std::size_t count, QRandomGenerator& random) {
    std::vector<int> tilts;
    for (std::size_t i = 0; i < count; ++i) {
        // `bounded` excludes its limit, so the + 1 lets 14 occur. Draws of 5, 9 and 3 become 5, -9
        // and 3.
        const int n = static_cast<int>(random.bounded(kMaxTiltDegrees + 1));
        tilts.push_back(i % 2 == 0 ? n : -n);
    }
    return tilts;
}

QImage makeStackedPreview(const std::vector<FileViewModelPtr>& files, int width, int height,
                          QRandomGenerator& random) {
    std::vector<const FileViewModel*> entries;
    entries.reserve(files.size());
    for (const auto& file : files) {
        entries.push_back(file.get());
    }
    return pileOf(entries, width, height, random);
}

QImage makeStackedPreview(const std::vector<PreviewFile>& files, int width, int height,
                          QRandomGenerator& random) {
    return pileOf(files, width, height, random);
}

}  // namespace cofferix
