#include "common/images/ImageUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <cmath>

#include "common/images/NamedImages.h"

namespace cofferix {
namespace {

constexpr int maximumSide = 16384;
constexpr qint64 maximumPixels = 256'000'000;
constexpr int thumbnailScale = 2;

// A size of floating-point error above a whole number keeps that number.
int wholePixels(qreal length) {
    return std::max(1, int(std::ceil(length - 1e-6)));
}

// A JPEG decoder fills a cut-off scan with grey and reports success: a whole file has an end
// marker after its last start-of-scan marker (entropy-coded data never holds FF D9). Read in
// pieces, so a hostile file costs no more memory than a piece.
bool jpegIsComplete(QIODevice& device) {
    bool complete = false;
    char previous = 0;
    while (!device.atEnd()) {
        const QByteArray piece = device.read(64 * 1024);
        if (piece.isEmpty()) {
            return false;
        }
        for (const char byte : piece) {
            if (previous == '\xFF' && byte == '\xDA') {
                complete = false;
            } else if (previous == '\xFF' && byte == '\xD9') {
                complete = true;
            }
            previous = byte;
        }
    }
    return complete;
}

// Read through the open file rather than mapped: a file that shrinks meanwhile (a sync writing
// into the locker) then only fails the read instead of faulting the process.
QImage decodedThumbnail(const QString& path, QSize size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QSize original;
    QByteArray format;
    {
        QImageReader header(&file);
        original = header.size();
        format = header.format();
    }
    if (!isDecodableImageSize(original) || !file.seek(0)) {
        return {};
    }
    if (format == "jpeg" && (!jpegIsComplete(file) || !file.seek(0))) {
        return {};
    }
    QImageReader reader(&file, format);
    reader.setScaledSize(
        original.scaled(size * thumbnailScale, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    image.setDevicePixelRatio(thumbnailScale);
    return image;
}

}  // namespace

bool isDecodableImageSize(QSize size) {
    return size.isValid() && !size.isEmpty() && size.width() <= maximumSide &&
           size.height() <= maximumSide && qint64(size.width()) * size.height() <= maximumPixels;
}

QImage rotated(const QImage& image, double degrees) {
    if (image.isNull() || !std::isfinite(degrees)) {
        return {};
    }
    const QSizeF size = image.size();
    // Qt's y axis points down: a counter-clockwise turn on screen is a negative angle here.
    const QSizeF bounds = QTransform().rotate(-degrees).mapRect(QRectF(QPointF(), size)).size();
    QImage result(wholePixels(bounds.width()), wholePixels(bounds.height()),
                  QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);

    const QPointF centre(result.width() / 2.0, result.height() / 2.0);
    const QPointF origin = centre - QPointF(size.width() / 2.0, size.height() / 2.0);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1);
    painter.setTransform(QTransform()
                             .translate(centre.x(), centre.y())
                             .rotate(-degrees)
                             .translate(-centre.x(), -centre.y()));
    painter.drawImage(QRectF(origin, size), image);
    painter.end();
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

QImage thumbnail(const QUrl& url, bool fallbackToPreview, QSize size) {
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir()) {
        return NamedImages::image(QStringLiteral("preview"), size);
    }
    QImage decoded = decodedThumbnail(path, size);
    if (!decoded.isNull()) {
        return decoded;
    }
    return NamedImages::image(fallbackToPreview ? QStringLiteral("preview")
                                                : QStringLiteral("fileIcon"));
}

}  // namespace cofferix
