/*
 * Checks how a movie's size and duration are read from its header, first on fixture files and then
 * on byte strings built in memory. One helper builds single boxes, which the cases nest or chain
 * into shapes the reader must give up on, and another feeds the bytes to the reader through a
 * buffer. The last case covers the kind chosen from a file name and the texts for durations.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include "browser/files/FileUtilities.h"
#include "browser/models/MovieHeader.h"
#include "browser/sidebars/MediaInfo.h"

namespace cofferix {
namespace {

QUrl mediaFixture(const char* name) {
    return QUrl::fromLocalFile(QStringLiteral(MEDIA_FIXTURES "/") + QLatin1String(name));
}

// The size is big-endian and counts its own four bytes and the four of the type. An empty box
// therefore says 8, and one with 8 bytes of payload says 16.
QByteArray mediaBox(const char* type, const QByteArray& payload) {
    QByteArray box(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(payload.size() + 8),
                          reinterpret_cast<uchar*>(box.data()));
    return box + QByteArray(type, 4) + payload;
}

// The bytes are taken by value because the buffer works on a non-const array, which has to live
// until the read is over.
std::optional<MovieHeader> readBytes(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readMovieHeader(buffer);
}

TEST(MovieHeaderReader, ReadsTheHeaderOfEachFixture) {
    struct Case {
        const char* name;
        std::optional<QSize> size;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"basic.mp4", QSize(64, 48), 2},
        {"turned.mov", QSize(48, 64), 2},
        {"large-mdat.mp4", QSize(64, 48), 2},
        {"long.m4v", QSize(64, 48), 3725},
        {"sound-first.3gp", QSize(64, 48), 2},
        {"audio-only.mp4", std::nullopt, 0},
        {"cut-in-moov.mp4", std::nullopt, 0},
        {"box-of-four.mp4", std::nullopt, 0},
        {"past-parent.mp4", std::nullopt, 0},
        {"zero-timescale.mp4", std::nullopt, 0},
        // Matroska is not read, whatever the content.
        {"clip.mkv", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = videoMediaInfo(mediaFixture(c.name));
        // A case without a size expects no header at all, so its seconds are never compared.
        ASSERT_EQ(header.has_value(), c.size.has_value());
        if (header) {
            EXPECT_EQ(header->size, *c.size);
            EXPECT_DOUBLE_EQ(header->durationSeconds, c.seconds);
        }
    }
    const auto welcome = videoMediaInfo(QUrl::fromLocalFile(QStringLiteral(WELCOME_MOVIE)));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(mediaDimensionsText(welcome->size), QStringLiteral("320\u00d7180"));
    EXPECT_EQ(mediaDurationText(welcome->durationSeconds), QStringLiteral("00:04"));
}

TEST(MovieHeaderReader, HostileNestingAndBoxCountsEndTheRead) {
    QFile basic(mediaFixture("basic.mp4").toLocalFile());
    ASSERT_TRUE(basic.open(QIODevice::ReadOnly));
    const QByteArray movie = basic.readAll();
    // The untouched movie must read, otherwise the refusals below would prove nothing.
    ASSERT_TRUE(readBytes(movie));
    // Nine levels of tracks inside the movie box.
    QByteArray nested = mediaBox("free", {});
    for (int level = 0; level < 9; ++level) {
        nested = mediaBox("trak", nested);
    }
    EXPECT_FALSE(readBytes(mediaBox("moov", nested)));
    // Ten thousand and one empty boxes before the movie.
    QByteArray many;
    for (int i = 0; i < 10001; ++i) {
        many += mediaBox("free", {});
    }
    EXPECT_FALSE(readBytes(many + movie));
    // An empty box is 8 bytes long, so the cut leaves 9000 whole boxes. These are still accepted
    // where 10001 are not.
    EXPECT_TRUE(readBytes(many.left(8 * 9000) + movie));
    // Size 0 runs to the end only at the top level.
    EXPECT_FALSE(readBytes(mediaBox("moov", QByteArray(8, '\0'))));
    EXPECT_FALSE(readBytes({}));
}

TEST(MediaInfoTexts, KindsAndTexts) {
    // The suffix counts without regard to case.
    EXPECT_EQ(mediaKind(QUrl::fromLocalFile("/x/a.JPG")), MediaKind::image);
    EXPECT_EQ(mediaKind(QUrl::fromLocalFile("/x/a.mkv")), MediaKind::audiovisual);
    EXPECT_EQ(mediaKind(QUrl::fromLocalFile("/x/a.mp3")), MediaKind::audiovisual);
    EXPECT_EQ(mediaKind(QUrl::fromLocalFile("/x/a.txt")), MediaKind::other);
    EXPECT_EQ(mediaKind(QUrl::fromLocalFile("/x/a")), MediaKind::other);
    // Fractions of a second are cut off, not rounded.
    EXPECT_EQ(mediaDurationText(2.9), QStringLiteral("00:02"));
    // 3725 = 1 × 3600 + 2 × 60 + 5. The hour appears only when there is one, as 3599 seconds below
    // still give minutes and seconds.
    EXPECT_EQ(mediaDurationText(3725), QStringLiteral("1:02:05"));
    EXPECT_EQ(mediaDurationText(59 * 60 + 59), QStringLiteral("59:59"));
}

}  // namespace
}  // namespace cofferix
