/*
 * Checks the piled preview image, made from file models or from the loader window's preview files.
 * The fixture writes small PNG files and wraps them in models, and the cases compare the resulting
 * images with thumbnails, named images or each other. Tilts are random, so wherever two piles are
 * compared both calls get their own generator with the same seed. A single entry is compared
 * without a generator, since it comes back as its own image.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>

#include "FileModelsFixture.h"
#include "browser/models/StackedPreview.h"
#include "common/images/ImageUtilities.h"
#include "common/images/NamedImages.h"

namespace cofferix {
namespace {

// Side in logical pixels. A pile comes back at twice that, 80 by 80, with a device pixel ratio of
// 2.
constexpr int kSide = 40;

class StackedPreviewTest : public FileModelsTest {
protected:
    // A picture file of one colour with a dark band on its left, so a tilt shows.
    FileViewModelPtr picture(const std::string& name, QColor colour) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(colour);
        // The painter is a temporary that ends with this statement, so painting is over before the
        // image is saved.
        QPainter(&image).fillRect(0, 0, 16, 64, Qt::black);
        const auto path = folder / (name + ".png");
        // EXPECT and not ASSERT, which returns without a value and so does not compile in a
        // function that has a result.
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return make(path);
    }
    std::vector<FileViewModelPtr> pictures(int count) {
        // One colour per index, so count may be 6 at most.
        static const QColor colours[] = {Qt::red,    Qt::green, Qt::blue,
                                         Qt::yellow, Qt::cyan,  Qt::magenta};
        std::vector<FileViewModelPtr> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(picture("p" + std::to_string(i), colours[i]));
        }
        return made;
    }
};

TEST_F(StackedPreviewTest, OnlyTheFirstFiveArePiled) {
    const auto six = pictures(6);
    // Equal seeds give both calls the same tilts. With one shared generator the second call would
    // draw later numbers and the images could not be compared.
    QRandomGenerator first(7), second(7);
    const QImage ofSix = makeStackedPreview(six, kSide, kSide, first);
    const QImage ofFive =
        makeStackedPreview(std::vector(six.begin(), six.begin() + 5), kSide, kSide, second);
    EXPECT_EQ(ofSix.size(), QSize(kSide, kSide) * 2);
    EXPECT_EQ(ofSix.devicePixelRatio(), 2);
    // The sixth picture, magenta, leaves no trace. The pile ends at index 4, cyan, and the next
    // check reads it at (50, 40), right of the middle and so away from the dark band.
    EXPECT_EQ(ofSix, ofFive);
    // The last one lies on top: the centre is its colour.
    EXPECT_EQ(ofSix.pixelColor(ofSix.width() / 2 + 10, ofSix.height() / 2).rgb(),
              QColor(Qt::cyan).rgb());
    // The tilts differ from call to call but never in sign by position.
    QRandomGenerator random(11);
    for (int round = 0; round < 20; ++round) {
        const auto tilts = stackedPreviewTilts(5, random);
        ASSERT_EQ(tilts.size(), 5u);
        for (std::size_t i = 0; i < tilts.size(); ++i) {
            EXPECT_LE(std::abs(tilts[i]), 14);
            // Even positions lean to zero or above and odd ones to zero or below, so a tilt of
            // exactly 0 passes at both.
            EXPECT_TRUE(i % 2 == 0 ? tilts[i] >= 0 : tilts[i] <= 0) << i << " " << tilts[i];
        }
    }
}

TEST_F(StackedPreviewTest, OneEntryIsItsOwnImageAndNoneIsTransparent) {
    const auto one = pictures(1);
    EXPECT_EQ(makeStackedPreview(one, kSide, kSide), one.front()->thumbnail(QSize(kSide, kSide)));
    // The element type is spelled out because an empty list gives nothing to choose the overload
    // by.
    const QImage empty = makeStackedPreview(std::vector<FileViewModelPtr>{}, kSide, kSide);
    ASSERT_EQ(empty.size(), QSize(kSide, kSide) * 2);
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x) {
            // Fatal, so a wrong image stops at its first pixel instead of reporting up to 6400 of
            // them.
            ASSERT_EQ(empty.pixelColor(x, y).alpha(), 0);
        }
    }

    // A model's icon text is its image when it decodes; otherwise the thumbnail stands in.
    QImage icon(8, 8, QImage::Format_ARGB32);
    // Neither the size of 8 by 8 nor the colour matches p0.png, which is red and black, so an
    // equal result can only come from the icon text.
    icon.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    // Written by pictures(1) at the start of this case; the broken icons below fall back to its
    // thumbnail.
    const auto path = folder / "p0.png";
    const auto withIcon = [&](const QString& text) {
        return std::vector{FileViewModel::make(fileUrl(path), std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt, text,
                                               settings)};
    };
    // QImage compares the format too, and a decoded PNG may have another one than the image it was
    // saved from, hence the conversion.
    EXPECT_EQ(makeStackedPreview(withIcon(QString::fromLatin1(png.toBase64())), kSide, kSide)
                  .convertToFormat(QImage::Format_ARGB32),
              icon);
    // Two ways to fail: the first text is not proper base64, the second is, but its bytes are not
    // an image.
    for (const QString& broken :
         {QStringLiteral("not base64 !"), QString::fromLatin1(QByteArray("no image").toBase64())}) {
        EXPECT_EQ(makeStackedPreview(withIcon(broken), kSide, kSide),
                  one.front()->thumbnail(QSize(kSide, kSide)))
            << broken.toStdString();
    }
}

TEST_F(StackedPreviewTest, PreviewFilesOfTheLoaderWindow) {
    // Called for the file p0.png that it writes; the models are not needed.
    pictures(1);
    const QSize size(kSide, kSide);
    const QImage folderImage =
        makeStackedPreview(std::vector{PreviewFile{fileUrl(folder), true}}, kSide, kSide);
    EXPECT_EQ(folderImage, NamedImages::image(QStringLiteral("preview"), size));
    const QUrl file = fileUrl(folder / "p0.png");
    EXPECT_EQ(makeStackedPreview(std::vector{PreviewFile{file, false}}, kSide, kSide),
              thumbnail(file, false, size));
    // Two entries are tilted, so the comparison needs equal seeds again.
    QRandomGenerator a(3), b(3);
    const std::vector<PreviewFile> two = {{fileUrl(folder), true}, {file, false}};
    EXPECT_EQ(makeStackedPreview(two, kSide, kSide, a), makeStackedPreview(two, kSide, kSide, b));
}

}  // namespace
}  // namespace cofferix
