/*
 * Checks rotation and thumbnails through the sizes and single pixels of small pictures made in the
 * test. `cornerImage` gives each corner its own colour, so the direction of a turn can be read
 * from where the colours land. The thumbnail tests write bytes to a temporary folder and compare
 * the result with the named artwork or the expected size and colour. `pngClaiming` builds PNG
 * files from `pngChunk` and `crc32`, so that a header can state a huge size without the pixels to
 * match.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <limits>

#include "common/images/ImageUtilities.h"
#include "common/images/NamedImages.h"

namespace cofferix {
namespace {

// A 20 x 10 picture: blue, with a 3 x 3 block of its own colour in each corner.
QImage cornerImage() {
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    const auto block = [&](int x, int y, QColor colour) {
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                image.setPixelColor(x + dx, y + dy, colour);
            }
        }
    };
    // 17 is 20 - 3 and 7 is 10 - 3, so each block touches its two edges.
    block(0, 0, Qt::red);      // top left
    block(17, 0, Qt::green);   // top right
    block(17, 7, Qt::yellow);  // bottom right
    block(0, 7, Qt::magenta);  // bottom left
    return image;
}

TEST(Rotated, TurnsCounterClockwiseOnScreenIntoTheBoundingBox) {
    const QImage turned = rotated(cornerImage(), 90);
    // One pixel of slack allows for rounding of the bounding box. Sampling at `width - 2` and
    // `height - 2` stays inside a 3 x 3 block even with that slack.
    EXPECT_NEAR(turned.width(), 10, 1);
    EXPECT_NEAR(turned.height(), 20, 1);
    const int right = turned.width() - 2;
    const int bottom = turned.height() - 2;
    EXPECT_EQ(turned.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(turned.pixelColor(right, 1), QColor(Qt::yellow));
    EXPECT_EQ(turned.pixelColor(right, bottom), QColor(Qt::magenta));
    EXPECT_EQ(turned.pixelColor(1, bottom), QColor(Qt::red));
    EXPECT_EQ(turned.pixelColor(turned.width() / 2, turned.height() / 2), QColor(Qt::blue));
}

TEST(Rotated, ByZeroDegreesKeepsThePicture) {
    const QImage source = cornerImage();
    const QImage turned = rotated(source, 0);
    EXPECT_EQ(turned.size(), source.size());
    // QImage equality also compares the pixel format, so the result is first converted to the
    // source's format.
    EXPECT_EQ(turned.convertToFormat(source.format()), source);
}

TEST(Rotated, ByFortyFiveDegreesHoldsTheWholePictureWithClearCorners) {
    const QImage turned = rotated(cornerImage(), 45);
    // (20 + 10) / sqrt(2) = 21.2 on each side.
    EXPECT_EQ(turned.size(), QSize(22, 22));
    EXPECT_EQ(turned.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(turned.pixelColor(11, 11), QColor(Qt::blue));
}

TEST(Rotated, NoPictureOrNoAngleGivesNoImage) {
    EXPECT_TRUE(rotated(QImage(), 90).isNull());
    EXPECT_TRUE(rotated(cornerImage(), std::nan("")).isNull());
    EXPECT_TRUE(rotated(cornerImage(), std::numeric_limits<double>::infinity()).isNull());
}

// Files made in the test's own folder, never in a shared place.
class Thumbnail : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(m_folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray encoded(const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    static QImage named(const char* name) { return NamedImages::image(name); }

    QTemporaryDir m_folder;
};

TEST_F(Thumbnail, AFolderGivesThePreviewAtExactlyTheSize) {
    // For a folder the size counts as pixels and is not doubled: 32 x 24 comes back, not 64 x 48.
    const QImage image = thumbnail(QUrl::fromLocalFile(m_folder.path()), false, QSize(32, 24));
    EXPECT_EQ(image.size(), QSize(32, 24));
    EXPECT_EQ(image, NamedImages::image("preview", QSize(32, 24)));
}

TEST_F(Thumbnail, AnImageIsDecodedToFitTwiceTheSize) {
    QImage source(400, 200, QImage::Format_RGB32);
    source.fill(Qt::red);
    // The content decides the format, not the name; a JPEG may carry bytes after its end.
    for (const auto& [format, trailer] :
         {std::pair{"PNG", QByteArray()}, std::pair{"JPEG", QByteArray("trailing bytes")}}) {
        SCOPED_TRACE(format);
        const QString path = write("photo.data", encoded(source, format) + trailer);
        const QImage image = thumbnail(QUrl::fromLocalFile(path), false, QSize(50, 50));
        // 50 x 50 points allow 100 x 100 pixels; 400 x 200 shrinks by 4 to fit with its
        // proportions kept, which gives 100 x 50. The ratio of 2 then shows it at 50 x 25 points.
        EXPECT_EQ(image.size(), QSize(100, 50));
        EXPECT_EQ(image.devicePixelRatio(), 2.0);
        const QColor centre = image.pixelColor(50, 25);
        // JPEG is lossy, so the red is checked within a margin.
        EXPECT_GE(centre.red(), 245);
        EXPECT_LE(std::max(centre.green(), centre.blue()), 10);
    }
}

TEST_F(Thumbnail, AFileThatIsNoImageGivesTheFallbackOfTheFlag) {
    const QUrl url = QUrl::fromLocalFile(write("notes.png", "just some words\n"));
    EXPECT_EQ(thumbnail(url, true, QSize(32, 32)), named("preview"));
    EXPECT_EQ(thumbnail(url, false, QSize(32, 32)), named("fileIcon"));
    // Two null images or two equal pictures would let the checks above pass without telling the
    // fallbacks apart.
    EXPECT_FALSE(named("preview").isNull());
    EXPECT_NE(named("preview"), named("fileIcon"));
}

TEST_F(Thumbnail, AMissingFileGivesTheFallback) {
    const QUrl url = QUrl::fromLocalFile(QDir(m_folder.path()).filePath("gone.png"));
    EXPECT_EQ(thumbnail(url, false, QSize(32, 32)), named("fileIcon"));
}

uint32_t crc32(const QByteArray& bytes) {
    uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // `0u - (crc & 1u)` is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    // A PNG chunk's checksum covers the type and the data, while its length field counts the data
    // alone. A wrong checksum could get the file refused for a reason other than its size.
    const QByteArray typed = QByteArray(type) + data;
    char length[4];
    qToBigEndian(uint32_t(data.size()), length);
    char crc[4];
    qToBigEndian(crc32(typed), crc);
    return QByteArray(length, 4) + typed + QByteArray(crc, 4);
}

// A well-formed PNG whose header claims `width` x `height`, with a few bytes of pixel data.
QByteArray pngClaiming(uint32_t width, uint32_t height) {
    char numbers[8];
    qToBigEndian(width, numbers);
    qToBigEndian(height, numbers + 4);
    // The lengths are passed explicitly because these bytes contain zeros, where a plain C string
    // would end.
    const QByteArray header = QByteArray(numbers, 8) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00", 4)) + pngChunk("IEND", {});
}

// Noise, so that a cut through the file falls inside the compressed pixels.
QImage noise() {
    QImage image(128, 128, QImage::Format_RGB32);
    uint32_t state = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A fixed start value and wrapping 32-bit arithmetic give the same picture on each
            // run.
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state | 0xff000000u);
        }
    }
    return image;
}

TEST_F(Thumbnail, TheSizeCheckReadsTheHeader) {
    // Proves that the handmade header can be read. A malformed file would give the fallback too,
    // and the size cases below would then show nothing about the limits.
    QImageReader reader(write("claims.png", pngClaiming(100000, 100000)));
    EXPECT_EQ(reader.size(), QSize(100000, 100000));
}

TEST_F(Thumbnail, HostileOrBrokenImagesGiveTheFallback) {
    const QByteArray png = encoded(noise(), "PNG");
    const QByteArray jpeg = encoded(noise(), "JPEG");
    QByteArray corrupt = png;
    // The PNG signature takes 8 bytes and the header chunk 25, so offset 40 is the last letter of
    // the next chunk's type.
    corrupt[40] = char(corrupt[40] ^ 0xff);

    // 20000 x 10 breaks only the side limit of 16384. 16000 x 16001 keeps both sides within it but
    // makes 256,016,000 pixels, just over 256 million.
    const std::pair<const char*, QByteArray> files[] = {
        {"huge.png", pngClaiming(100000, 100000)},
        {"wide.png", pngClaiming(20000, 10)},
        {"tooManyPixels.png", pngClaiming(16000, 16001)},
        {"empty.png", {}},
        {"truncated.png", png.left(png.size() / 2)},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2)},
        {"corrupt.png", corrupt},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QImage image =
            thumbnail(QUrl::fromLocalFile(write(name, bytes)), true, QSize(32, 32));
        EXPECT_EQ(image, named("preview"));
    }
}

}  // namespace
}  // namespace cofferix
