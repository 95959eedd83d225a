/*
 * Finds out what a picture or movie file says about itself without decoding it whole, and turns
 * the figures into text. mediaKind() tells from the extension which of the two readers fits, and
 * the text functions format the sizes and the duration they return.
 */
#include "browser/sidebars/MediaInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <cmath>

#include "common/images/ImageUtilities.h"

namespace cofferix {

namespace {

constexpr int kDensityDecodeSide = 64;
constexpr double kMetresPerInch = 0.0254;

// The density a decoded image carries when its file gives none.
int defaultDotsPerMeter() {
    // Asked of a blank image, as Qt takes this value from the platform's default density and not
    // from a fixed number.
    static const int dots = QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterX();
    return dots;
}

}  // namespace

MediaKind mediaKind(const QUrl& url) {
    const QString name =
        QMimeDatabase().mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension).name();
    if (name.startsWith(QLatin1String("image/"))) {
        return MediaKind::image;
    }
    if (name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("audio/"))) {
        return MediaKind::audiovisual;
    }
    return MediaKind::other;
}

ImageMediaInfo imageMediaInfo(const QUrl& url) {
    QImageReader reader(url.toLocalFile());
    const QSize stored = reader.size();
    if (!isDecodableImageSize(stored)) {
        return {};
    }
    // Qt sets this bit for 90 and 270 degrees and for the mirrored turns, so one test finds each
    // orientation that swaps the sides: 4000×3000 is then reported as 3000×4000.
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    reader.setAutoTransform(false);
    // A 4000×3000 picture is decoded at 64×48. A 10000×50 strip would scale to 64×0, an empty
    // size, so each side is kept at 1 or more.
    reader.setScaledSize(stored.scaled(kDensityDecodeSide, kDensityDecodeSide, Qt::KeepAspectRatio)
                             .expandedTo(QSize(1, 1)));
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        return {};
    }
    ImageMediaInfo info;
    info.size = quarterTurn ? stored.transposed() : stored;
    const int x = decoded.dotsPerMeterX();
    const int y = decoded.dotsPerMeterY();
    // An image whose file names no density carries the default on both axes, so that pair counts
    // as none. Otherwise 2835 dots per metre becomes 72 per inch.
    if (x > 0 && y > 0 && !(x == defaultDotsPerMeter() && y == defaultDotsPerMeter())) {
        info.resolution = QSize(static_cast<int>(std::lround(x * kMetresPerInch)),
                                static_cast<int>(std::lround(y * kMetresPerInch)));
    }
    return info;
}

std::optional<MovieHeader> videoMediaInfo(const QUrl& url) {
    static const QStringList movieSuffixes = {QStringLiteral("mov"), QStringLiteral("mp4"),
                                              QStringLiteral("m4v"), QStringLiteral("3gp"),
                                              QStringLiteral("3g2")};
    if (!movieSuffixes.contains(QFileInfo(url.toLocalFile()).suffix(), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return readMovieHeader(file);
}

QString mediaDimensionsText(QSize size) {
    return QStringLiteral("%1\u00d7%2").arg(size.width()).arg(size.height());
}

QString mediaDurationText(double seconds) {
    // Fractions are cut off, so 59.9 gives 00:59; 3725 splits into 1 hour, 125 / 60 = 2 minutes
    // and 5 seconds.
    const auto whole = static_cast<long long>(seconds);
    const long long hours = whole / 3600;
    const long long minutes = whole % 3600 / 60;
    const long long rest = whole % 60;
    const auto twoDigits = [](long long value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (hours <= 0) {
        return twoDigits(minutes) + ':' + twoDigits(rest);
    }
    return QString::number(hours) + ':' + twoDigits(minutes) + ':' + twoDigits(rest);
}

}  // namespace cofferix
