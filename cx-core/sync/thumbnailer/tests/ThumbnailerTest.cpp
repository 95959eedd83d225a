/*
 * Runs the thumbnailer on real files: Qt encodes generated pictures in memory, the fixture's
 * temporary directory receives them, and the JPEG that comes back is decoded again to check its
 * size or colour. Refusals are provoked with forged headers, noise and entries that hold no
 * picture, and the error code expected tells which step refused. The parameterised suites take
 * their inputs from tables of cases, and each test gets a new fixture and with it its own
 * directory object.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ExpectThrow.h"
#include "support/TempDir.h"
#include "thumbnailer/ThbnException.h"
#include "thumbnailer/ThbnMakeQt.h"
#include "thumbnailer/Thumbnailer.h"

using thumbnailer::ImgFormat;
using thumbnailer::ImgSize;
using thumbnailer::ThbnException;

namespace {

// The remainders keep each channel within 0 to 255, the range QColor takes: pixel (300, 10) gets
// red 44, green 10 and blue 54. The loops must reach every pixel, because a new QImage starts with
// undefined content.
QImage gradient(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
        }
    }
    return image;
}

// Takes Qt's name of the format, such as "png". A failed write is reported but does not stop the
// test here, since the ASSERT macros cannot be used in a function that returns a value.
QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

void writeBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    // The length is passed along because picture data holds zero bytes, at which a plain C string
    // would end.
    cxtest::writeFile(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Overwrites four bytes in place, highest byte first, as PNG stores its numbers: 300 is 0x0000012c
// and becomes 00 00 01 2c. The array must already reach offset + 3.
void putBigEndian32(QByteArray& bytes, int offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    }
}

// A real PNG whose header chunk claims another size (checksum fixed, so the header reads).
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height) {
    QByteArray png = encode(gradient(4, 4), "png");
    // Signature (8), length (4), "IHDR" (4), then width and height.
    EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
    putBigEndian32(png, 16, width);
    putBigEndian32(png, 20, height);
    // The checksum of a PNG chunk covers its type and data but not its length field: 4 + 13 bytes
    // from offset 12, which end at 29, where the checksum itself is stored. It must be computed
    // after both sizes are in place.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 4 + 13);
    putBigEndian32(png, 29, static_cast<std::uint32_t>(crc));
    return png;
}

// A real JPEG whose frame header claims another size.
QByteArray jpegClaiming(std::uint16_t width, std::uint16_t height) {
    QByteArray jpeg = encode(gradient(16, 16), "jpeg");
    // These two bytes mark the frame header of a baseline JPEG. A position of 0 would be as wrong
    // as -1 for not found, because a JPEG begins with another marker.
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    EXPECT_GT(frame, 0);
    // Marker (2), length (2), precision (1), then height and width.
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xff);
    // Width comes after height here, the reverse of PNG. 30000 is 0x7530, so it is stored as 75
    // 30. A JPEG header carries no checksum, so nothing else needs adjusting.
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xff);
    return jpeg;
}

// The reader is given no format and has to recognise it from the bytes, so the check proves that
// the data really is JPEG. Data that cannot be decoded gives a null image of width 0, which then
// fails the callers' size checks.
QImage decodeJpeg(const std::vector<std::uint8_t>& data) {
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    return reader.read();
}

class ThumbnailerTest : public ::testing::Test {
protected:
    // Const and without changes to the fixture, as several threads call it at once in the last
    // test.
    thumbnailer::Thumbnail make(const std::string& name) const {
        return thumbnailer::getThumbnail(m_dir / name, ImgSize::Size256, ImgFormat::Jpeg);
    }
    cxtest::TempDir m_dir;
};

// One picture to encode and the size its thumbnail must have. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct FitCase {
    const char* name;
    const char* format;
    int width;
    int height;
    int expectedWidth;
    int expectedHeight;
};

class ThumbnailFitTest : public ThumbnailerTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ThumbnailFitTest, PictureFitsTheBoxAsJpeg) {
    const FitCase& c = GetParam();
    // The file name has no extension, so nothing but the content can tell the format.
    writeBytes(m_dir / "picture", encode(gradient(c.width, c.height), c.format));

    const thumbnailer::Thumbnail thumbnail = make("picture");

    EXPECT_TRUE(thumbnailer::mayBePicture(m_dir / "picture"));
    EXPECT_EQ(thumbnail.size, ImgSize::Size256);
    EXPECT_EQ(thumbnail.format, ImgFormat::Jpeg);
    EXPECT_LE(thumbnail.data.size(), thumbnailer::kMaxThumbnailBytes);
    // The dimensions are taken from the decoded data, because the size field only repeats the box
    // that was asked for.
    const QImage decoded = decodeJpeg(thumbnail.data);
    EXPECT_EQ(decoded.width(), c.expectedWidth);
    EXPECT_EQ(decoded.height(), c.expectedHeight);
}

// The longer side shrinks to 256 and the other follows in proportion, rounded down but never below
// 1. For 300 x 100 that is 100 * 256 / 300 = 85.3, so 85; for 257 x 10 it is 9.96, so 9; for 5000
// x 1 it is 0.05, which is raised to 1.
INSTANTIATE_TEST_SUITE_P(Formats, ThumbnailFitTest,
                         ::testing::Values(FitCase{"WidePng", "png", 1000, 500, 256, 128},
                                           FitCase{"TallJpeg", "jpeg", 600, 2400, 64, 256},
                                           FitCase{"SquareBmp", "bmp", 512, 512, 256, 256},
                                           FitCase{"Pgm", "pgm", 300, 100, 256, 85},
                                           FitCase{"PpmRoundsDown", "ppm", 257, 10, 256, 9},
                                           FitCase{"SmallIsNotEnlarged", "png", 100, 50, 100, 50},
                                           FitCase{"ThinLineKeepsOnePixel", "png", 5000, 1, 256,
                                                   1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbnailerTest, ContentDecidesTheFormatNotTheName) {
    // At 300 x 300 the picture is larger than the box, so a width of 256 shows that it was decoded
    // and scaled in spite of its name.
    writeBytes(m_dir / "photo.txt", encode(gradient(300, 300), "jpeg"));
    EXPECT_EQ(decodeJpeg(make("photo.txt").data).width(), 256);
}

// Qt writes no GIF: the smallest one by hand, one transparent pixel.
TEST_F(ThumbnailerTest, GifIsRead) {
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    writeBytes(m_dir / "dot.gif", QByteArray(reinterpret_cast<const char*>(gif), sizeof(gif)));
    EXPECT_EQ(decodeJpeg(make("dot.gif").data).size(), QSize(1, 1));
}

TEST_F(ThumbnailerTest, TransparencyBecomesWhite) {
    QImage image(40, 40, QImage::Format_ARGB32);
    // Qt::transparent is black with an alpha of zero. Merely dropping the alpha channel, which
    // JPEG lacks, would therefore give black, and the test would notice.
    image.fill(Qt::transparent);
    writeBytes(m_dir / "clear.png", encode(image, "png"));

    const QImage decoded = decodeJpeg(make("clear.png").data);
    // Stops the test on a wrong size, since reading a pixel of a null image below would be
    // meaningless.
    ASSERT_EQ(decoded.size(), QSize(40, 40));
    const QColor corner = decoded.pixelColor(0, 0);
    // JPEG is lossy, so white may come back slightly below 255.
    EXPECT_GT(corner.red(), 245);
    EXPECT_GT(corner.green(), 245);
    EXPECT_GT(corner.blue(), 245);
}

// The header's size is refused before anything is decoded: were the data decoded, these
// files (a header and no pixel data) would fail as undecodable instead.
TEST_F(ThumbnailerTest, HugePicturesAreRefusedFromTheirHeader) {
    // 20000 x 20000 is 400 million pixels, four times the cap; the JPEG below claims 900 million.
    writeBytes(m_dir / "huge.png", pngClaiming(20000, 20000));
    EXPECT_CX_THROW(make("huge.png"), ThbnException, ThbnException::ThumbnailTooLarge,
                    "Thumbnail is too large");
    writeBytes(m_dir / "huge.jpg", jpegClaiming(30000, 30000));
    EXPECT_CX_THROW(make("huge.jpg"), ThbnException, ThbnException::ThumbnailTooLarge,
                    "Thumbnail is too large");
    // Just above the cap.
    writeBytes(m_dir / "above.png", pngClaiming(10001, 10000));
    // 10001 x 10000 is 100,010,000 pixels, 10,000 more than kMaxSourcePixels.
    EXPECT_CX_THROW(make("above.png"), ThbnException, ThbnException::ThumbnailTooLarge,
                    "Thumbnail is too large");
}

TEST_F(ThumbnailerTest, HeaderBelowTheCapWithoutDataIsUndecodable) {
    // 60,000 pixels pass the cap, but the data is still that of a 4 x 4 picture and too short for
    // the claimed size. The different error code shows that this file got as far as decoding.
    writeBytes(m_dir / "cut.png", pngClaiming(300, 200));
    EXPECT_CX_THROW(make("cut.png"), ThbnException, ThbnException::FailedQLToGenerateThumbnail,
                    "QL failed tp generate preview");
}

TEST_F(ThumbnailerTest, ThumbnailAboveTheByteLimitIsRefused) {
    // Noise does not compress: a 1024 x 1024 JPEG of it is far beyond 100 KiB.
    QImage noise(1024, 1024, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            // Format_RGB32 expects the top byte of each pixel to be 0xff; the other 24 bits stay
            // random.
            line[x] = random->generate() | 0xff000000u;
        }
    }
    // Calls the encoding step directly, because getThumbnail would first shrink the picture to the
    // 256 box and the full-size noise would never be encoded.
    EXPECT_CX_THROW(thumbnailer::ThbnMakeQt::imageToBytes(noise), ThbnException,
                    ThbnException::ThumbnailTooLarge, "Thumbnail is too large");
}

// An entry that must give no thumbnail. The prepare function gets the path and creates whatever
// the case needs there, or nothing at all for a missing file.
struct RefusedCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    bool mayBePicture;  // false only for content read that starts no picture format
};

class ThumbnailRefusedTest : public ThumbnailerTest,
                             public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ThumbnailRefusedTest, NoPictureRaisesNoImage) {
    const std::filesystem::path path = m_dir / "entry";
    GetParam().prepare(path);
    EXPECT_CX_THROW(make("entry"), ThbnException, ThbnException::FailedQLToGenerateThumbnail,
                    "QL failed tp generate preview");
    // Fixes the number behind the enumerator, so renumbering the codes fails here.
    EXPECT_EQ(ThbnException(ThbnException::FailedQLToGenerateThumbnail, "").errorCode(), 200202u);
    // The error is the same for every case, but this answer is not: it may be false only where
    // content was read and ruled out, and stays true for entries that are missing or no regular
    // file.
    EXPECT_EQ(thumbnailer::mayBePicture(path), GetParam().mayBePicture);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ThumbnailRefusedTest,
    ::testing::Values(
        RefusedCase{"Missing", [](const auto&) {}, true},
        RefusedCase{"EmptyFile", [](const auto& p) { cxtest::writeFile(p, ""); }, false},
        RefusedCase{"Text", [](const auto& p) { cxtest::writeFile(p, "just some words\n"); },
                    false},
        RefusedCase{"DamagedPng",
                    [](const auto& p) {
                        // Half of the file keeps the start of a PNG, so the quick check says true
                        // although decoding fails. True is thus no promise of a thumbnail.
                        QByteArray png = encode(gradient(64, 64), "png");
                        writeBytes(p, png.left(png.size() / 2));
                    },
                    true},
        // Vector pictures may load other files they name: never read.
        RefusedCase{"Svg",
                    [](const auto& p) {
                        cxtest::writeFile(p,
                                          "<svg xmlns='http://www.w3.org/2000/svg' width='10' "
                                          "height='10'><rect width='10' height='10'/></svg>");
                    },
                    false},
        RefusedCase{"Directory", [](const auto& p) { std::filesystem::create_directory(p); },
                    true},
        // A link could lead out of the locker: not followed.
        RefusedCase{"SymbolicLink",
                    [](const auto& p) {
                        // The target is a valid picture, so the failure can only come from the
                        // link itself. Its relative target resolves in the link's own directory.
                        writeBytes(p.parent_path() / "real.png", encode(gradient(8, 8), "png"));
                        std::filesystem::create_symlink("real.png", p);
                    },
                    true},
        // Opening a pipe for reading would wait for a writer.
        RefusedCase{"Fifo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbnailerTest, RelativePathIsRefused) {
    // Calls getThumbnail directly, since make would put the absolute directory in front. No such
    // file is created, yet the code differs from that of a missing file: the form of the path is
    // judged first.
    EXPECT_CX_THROW(thumbnailer::getThumbnail("picture.png", ImgSize::Size256, ImgFormat::Jpeg),
                    ThbnException, ThbnException::FailedToAllocateDefaultIconFilePath,
                    "Failed to allocate default file icon");
}

TEST_F(ThumbnailerTest, ThreadsMakeThumbnailsAtOnce) {
    writeBytes(m_dir / "a.jpg", encode(gradient(800, 600), "jpeg"));
    writeBytes(m_dir / "b.png", encode(gradient(600, 800), "png"));
    // Sized before the threads start, so that each one writes to its own element and the vector
    // never moves; no lock is needed.
    std::vector<std::vector<std::uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, i] { results[i] = make(i % 2 ? "a.jpg" : "b.png").data; });
    }
    for (auto& thread : threads) {
        // All threads must have ended before the results are read.
        thread.join();
    }
    // Elements 0 and 1 are the references for b.png and a.jpg, so the loop starts at 2; result 5,
    // for example, must equal result 1 byte for byte.
    for (std::size_t i = 2; i < results.size(); ++i) {
        EXPECT_EQ(results[i], results[i % 2]);
    }
}

}  // namespace
