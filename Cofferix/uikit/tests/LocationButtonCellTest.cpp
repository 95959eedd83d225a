/*
 * Draws a title and an image through the cell into transparent images and measures where the ink
 * lands. inkColumns turns a picture into its first and last used columns, so the horizontal
 * padding shows up as a difference between column numbers. Each painter lives in its own block,
 * because it must finish before the image is read.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "uikit/controls/LocationButtonCell.h"

using namespace uikit;

namespace {

// The first and last columns holding a pixel that is not transparent; (-1, -1) for none.
std::pair<int, int> inkColumns(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).alpha() > 0) {
                // `first` is set once and `last` on each inked column. One pixel settles a column,
                // so the inner loop ends there.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

QImage canvas() {
    QImage image(240, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

TEST(LocationButtonCell, TheTitleIsDrawnSixPointsInWithoutBeingShortened) {
    const LocationButtonCell cell;
    EXPECT_EQ(cell.imagePaddingLeft, 2.0);
    EXPECT_EQ(cell.textPaddingLeft, 6.0);
    const QString title = QStringLiteral("Documents and more");
    QImage drawn = canvas();
    QImage reference = canvas();
    QRectF frame;
    QRectF moved;
    {
        QPainter painter(&drawn);
        painter.setPen(Qt::black);
        // A frame exactly as wide as the title: moved right, it ends before the title does.
        frame = QRectF(10, 0, painter.fontMetrics().horizontalAdvance(title), 30);
        moved = cell.drawTitle(painter, title, frame);
    }
    {
        // The same title in the same frame without padding gives the columns to compare with, so
        // the test checks a shift of 6 and does not depend on where the font puts its ink.
        QPainter painter(&reference);
        painter.setPen(Qt::black);
        LocationButtonCell unpadded;
        unpadded.textPaddingLeft = 0;
        unpadded.drawTitle(painter, title, frame);
    }
    EXPECT_EQ(moved, frame.translated(6, 0));
    const auto [first, last] = inkColumns(drawn);
    const auto [referenceFirst, referenceLast] = inkColumns(reference);
    ASSERT_GE(referenceFirst, 10) << "no title drawn";
    EXPECT_EQ(first, referenceFirst + 6);
    EXPECT_EQ(last, referenceLast + 6);
    EXPECT_GT(last, static_cast<int>(frame.right()));
}

TEST(LocationButtonCell, TheImageIsDrawnTwoPointsIn) {
    QPixmap square(16, 16);
    square.fill(Qt::red);
    QImage drawn = canvas();
    {
        QPainter painter(&drawn);
        LocationButtonCell().drawImage(painter, QIcon(square), QRectF(10, 7, 16, 16));
    }
    // 10 + 2 = 12, and 16 columns from there end at 27. Vertically nothing moves: the square fills
    // rows 7 to 22, so rows 6 and 23 are clear.
    EXPECT_EQ(inkColumns(drawn), std::make_pair(12, 27));
    EXPECT_EQ(drawn.pixelColor(12, 7), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(27, 22), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(20, 6).alpha(), 0);
    EXPECT_EQ(drawn.pixelColor(20, 23).alpha(), 0);
}
