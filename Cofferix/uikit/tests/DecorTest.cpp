/*
 * Checks small decorative views and helpers mostly by rendering them and reading single pixels:
 * rounded corner paths, separators, a dashed border, a popover background, a hover icon and a
 * toolbar backdrop. Where a view is partly transparent, the test reads alpha or draws the result
 * over a known grey. The sound player tests go another way, through files in a temporary folder
 * and the errors gathered by the shared shell doubles. Those doubles outlive a test, so they are
 * reset before the sound tests start.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "support/Pointer.h"
#include "support/Rendering.h"
#include "support/ShellDoubles.h"
#include "uikit/decor/DashedLinesView.h"
#include "uikit/decor/InfoIconImageView.h"
#include "uikit/decor/PopoverBackgroundView.h"
#include "uikit/decor/RoundedCorners.h"
#include "uikit/decor/SeparatorView.h"
#include "uikit/decor/SoundPlayer.h"
#include "uikit/decor/ToolbarBackgroundView.h"
#include "uikit/style/Palette.h"

using namespace uikit;
using uikit::testing::ShellDoubles;

namespace {

// Starts from transparent and paints without antialiasing, so a pixel ends up either fully
// covered, alpha 255, or untouched, alpha 0.
QImage fill(const QPainterPath& path, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillPath(path, Qt::white);
    return image;
}

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

}  // namespace

TEST(RoundedCorners, AllCornersWithRadiusZeroAreThePlainRectangle) {
    const QSizeF size(40, 20);
    const QSet<Corners> all{Corners::topLeft, Corners::bottomLeft, Corners::topRight,
                            Corners::bottomRight};
    QPainterPath plain;
    plain.addRect(QRectF(QPointF(0, 0), size));
    // Compares painted pixels rather than path elements, since two paths may be built differently
    // and still cover the same area.
    EXPECT_EQ(fill(makeRoundedCorners(all, size, 0), QSize(40, 20)), fill(plain, QSize(40, 20)));
    EXPECT_EQ(makeRoundedCorners(all, size, 0).boundingRect(), QRectF(QPointF(0, 0), size));
}

TEST(RoundedCorners, ABottomLeftCornerIsCurvedAtTheBottomLeftOnScreen) {
    const QImage image = fill(makeRoundedCorners({Corners::bottomLeft}, {40, 20}, 8), {40, 20});
    // The curve's centre is (8, 12). The middle of this pixel is about 10.6 away from it, beyond
    // the radius of 8, so it stays empty.
    EXPECT_EQ(alphaAt(image, 0, 19), 0);     // the curved corner
    EXPECT_EQ(alphaAt(image, 39, 19), 255);  // bottom right stays square
    EXPECT_EQ(alphaAt(image, 0, 0), 255);    // top left stays square
    EXPECT_EQ(alphaAt(image, 39, 0), 255);
    EXPECT_EQ(alphaAt(image, 8, 12), 255);  // inside the curve
}

TEST(RoundedCorners, LeftAndRightPairsMeetAsOneControl) {
    const QImage left =
        fill(makeRoundedCorners({Corners::topLeft, Corners::bottomLeft}, {30, 20}, 5), {30, 20});
    EXPECT_EQ(alphaAt(left, 0, 0), 0);
    EXPECT_EQ(alphaAt(left, 0, 19), 0);
    // The right side stays square so that a right-hand half can adjoin it without a notch.
    EXPECT_EQ(alphaAt(left, 29, 0), 255);
    EXPECT_EQ(alphaAt(left, 29, 19), 255);
}

TEST(SeparatorView, WithoutAnAlphaItDrawsNothing) {
    SeparatorView separator;
    separator.setObjectName(QStringLiteral("separator"));
    separator.resize(20, 4);
    EXPECT_FALSE(separator.fillColor().has_value());
    const QImage image = uikit::testing::render(separator);
    EXPECT_EQ(qAlpha(image.pixel(10, 2)), 0);
}

TEST(SeparatorView, AdjustableSeparatorPaintsFifteenPercentWhite) {
    AdjustableSeparatorView separator(QRect(0, 0, 20, 2));
    separator.setObjectName(QStringLiteral("separator"));
    // The alpha is held as a percentage: 15 here is painted as 0.15.
    EXPECT_EQ(separator.alpha(), 15);
    const QImage image = uikit::testing::render(separator);
    QColor expected(Qt::white);
    expected.setAlphaF(0.15);
    EXPECT_PIXEL(image, 10, 1, expected);
}

TEST(DashedLinesView, ManyRedrawsLeaveOneBorderThatFollowsTheBounds) {
    DashedLinesView view;
    view.setObjectName(QStringLiteral("dashed"));
    view.resize(60, 30);
    // The border is made by drawing, not by the constructor.
    EXPECT_EQ(view.borderCount(), 0);
    for (int i = 0; i < 20; ++i) {
        uikit::testing::render(view);
    }
    // Resized after the redraws, so the one border has to be updated to the new bounds and not
    // kept at 60 × 30.
    view.resize(80, 40);
    const QImage image = uikit::testing::render(view);
    EXPECT_EQ(view.borderCount(), 1);
    EXPECT_EQ(view.border()->frame, QRectF(0, 0, 80, 40));
    EXPECT_EQ(view.border()->pen.widthF(), 2);
    // The top edge has dashes and gaps; the middle stays empty.
    int strongest = 0;
    // Columns 6 to 73 of 80 leave out both ends, where the corners and side edges would disturb
    // the count.
    for (int x = 6; x < 74; ++x) {
        strongest = qMax(strongest, qAlpha(image.pixel(x, 0)));
    }
    int drawn = 0;
    int blank = 0;
    // A pixel counts as drawn above half of the strongest alpha found. The measure is relative
    // because the border's own colour may be translucent and its pen may cover the row only in
    // part.
    for (int x = 6; x < 74; ++x) {
        (qAlpha(image.pixel(x, 0)) * 2 > strongest ? drawn : blank) += 1;
    }
    EXPECT_GT(drawn, 20);
    EXPECT_GE(blank, 5);  // round caps narrow the 3-pixel gaps
    EXPECT_EQ(qAlpha(image.pixel(40, 20)), 0);
}

TEST(PopoverBackgroundView, FillsWithTheLowerWindowColour) {
    PopoverBackgroundView view;
    view.setObjectName(QStringLiteral("popoverBackground"));
    view.resize(20, 20);
    const QImage image = uikit::testing::render(view);
    EXPECT_PIXEL(image, 0, 0, Palette::windowGradientBottom());
    // The fill is uniform, so this literal also pins down the palette colour compared in the line
    // before.
    EXPECT_PIXEL(image, 19, 19, QColor(51, 56, 61));
}

TEST(InfoIconImageView, LightsUpInsideTheBoundsItHadWhenMade) {
    InfoIconImageView icon(QRect(0, 0, 16, 16));
    icon.setObjectName(QStringLiteral("infoIcon"));
    icon.resize(40, 40);  // the tracked area keeps its first size
    icon.show();
    uikit::testing::movePointer(icon, QPoint(8, 8));
    EXPECT_TRUE(icon.showsHoverImage());
    // (30, 30) lies inside the resized 40 × 40 widget but outside the 16 × 16 area fixed at
    // construction.
    uikit::testing::movePointer(icon, QPoint(30, 30));
    EXPECT_FALSE(icon.showsHoverImage());
    uikit::testing::movePointer(icon, QPoint(4, 4));
    EXPECT_TRUE(icon.showsHoverImage());
    // The pointer was last at (4, 4), inside the area, so only the leave event can switch the
    // image back.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&icon, &leave);
    EXPECT_FALSE(icon.showsHoverImage());
    // Equal cache keys mean the very same pixmap data, a stricter check than similar looks.
    EXPECT_EQ(icon.pixmap(Qt::ReturnByValue).cacheKey(),
              InfoIconImageView::normalImage().cacheKey());
}

class SoundPlayerTest : public ::testing::Test {
protected:
    // The doubles are one shared instance; errors logged by an earlier test would otherwise be
    // counted here.
    void SetUp() override { ShellDoubles::instance().reset(); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A tenth of a second of silence as 8-bit mono WAVE.
    QByteArray silentWave() {
        const quint32 samples = 800;
        QByteArray data("RIFF");
        // Copies the number's bytes in memory order, which matches the little-endian WAVE fields
        // on a little-endian host.
        auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
        auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
        // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8
        // for the data chunk's header make 36, plus the samples. With one byte per sample at 8000
        // per second, 800 samples last 0.1 s.
        data += le32(36 + samples) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
                le32(8000) + le16(1) + le16(8) + "data" + le32(samples) +
                QByteArray(int(samples), char(0x80));
        return data;
    }

    QTemporaryDir m_dir;
};

TEST_F(SoundPlayerTest, AMissingOrNonAudioFileIsLoggedAndPlaysNothing) {
    SoundPlayer player;
    player.playFrom(m_dir.filePath(QStringLiteral("missing.wav")));
    player.playFrom(write(QStringLiteral("notes.wav"), "just some text, no sound"));
    const QString message =
        QStringLiteral("Can't play sound! Error: Wrong sound file or it's path name");
    // A missing file and a file without sound give the same message, once per call.
    EXPECT_EQ(ShellDoubles::instance().logger.errors, QStringList({message, message}));
    EXPECT_EQ(player.audioPlayer(), nullptr);
}

TEST_F(SoundPlayerTest, ASecondSoundReplacesTheFirstAndNoDeviceIsNoError) {
    SoundPlayer player;
    const QString path = write(QStringLiteral("silence.wav"), silentWave());
    player.playFrom(path);
    // Kept for comparing addresses only; after the next playFrom() it must not be dereferenced.
    const auto* first = player.audioPlayer();
    ASSERT_NE(first, nullptr);
    player.playFrom(path);
    // The new player is made while the old one still lives, so the two differ.
    EXPECT_NE(player.audioPlayer(), nullptr);
    EXPECT_NE(player.audioPlayer(), first);
    EXPECT_TRUE(ShellDoubles::instance().logger.errors.isEmpty());
}

namespace uikit {
namespace {

// Shows the window in the constructor, so the toolbar is laid out before a test attaches a
// background to it. The window is the toolbar's parent and deletes it.
struct ToolbarWindow {
    ToolbarWindow() {
        toolbar = new QToolBar(&window);
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->addWidget(new QWidget);
        window.resize(400, 300);
        window.show();
    }
    QMainWindow window;
    QToolBar* toolbar;
};

// The view's rows drawn over mid grey.
QImage backdropOverGrey(ToolbarBackgroundView& view) {
    // An opaque mid grey turns transparency into a readable value: a dark line falls below 128, a
    // light one rises above it, and an untouched pixel stays exactly 128.
    QImage picture(view.size(), QImage::Format_ARGB32);
    picture.fill(QColor(128, 128, 128));
    QPainter painter(&picture);
    painter.drawImage(0, 0, testing::render(view));
    return picture;
}

TEST(ToolbarBackground, WithoutTheImageOnlyTheTwoLinesAreDrawn) {
    ToolbarWindow shown;
    ToolbarBackgroundView* view =
        ToolbarBackgroundView::attach(&shown.window, QStringLiteral("noSuchImage"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->backgroundImage().isNull());
    EXPECT_EQ(view->parentWidget(), shown.toolbar);
    const QImage picture = backdropOverGrey(*view);
    const int bottom = picture.height() - 1;
    // Both ends and the middle are sampled, so a line that stops short of an edge is noticed.
    for (int x : {0, picture.width() / 2, picture.width() - 1}) {
        // The dark line is the last row and the light one lies directly above it; the rows beyond
        // must be unchanged.
        EXPECT_LT(picture.pixelColor(x, bottom).red(), 60) << x;
        EXPECT_GT(picture.pixelColor(x, bottom - 1).red(), 135) << x;
        EXPECT_EQ(picture.pixelColor(x, bottom - 3), QColor(128, 128, 128)) << x;
        EXPECT_EQ(picture.pixelColor(x, 0), QColor(128, 128, 128)) << x;
    }
}

TEST(ToolbarBackground, TheImageAndLinesFollowTheToolbarsSize) {
    ToolbarWindow shown;
    ToolbarBackgroundView* view = ToolbarBackgroundView::attach(&shown.window);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->backgroundImage().isNull());
    // Resized after attaching, so the view has to follow the toolbar without a second attach().
    shown.window.resize(640, 300);
    EXPECT_EQ(view->geometry(), shown.toolbar->rect());
    EXPECT_EQ(view->width(), 640);
    const QImage picture = backdropOverGrey(*view);
    const int bottom = picture.height() - 1;
    // With the image present the backdrop is no longer plain grey, so both lines are judged
    // against the row just above them.
    EXPECT_LT(picture.pixelColor(639, bottom).red(), picture.pixelColor(639, bottom - 2).red());
    EXPECT_GT(picture.pixelColor(639, bottom - 1).red(), picture.pixelColor(639, bottom - 2).red());
    // The image at 0.7 darkens the grey behind it.
    EXPECT_LT(picture.pixelColor(320, 2).red(), 90);
}

TEST(ToolbarBackground, AWindowWithoutAToolbarGetsNone) {
    QMainWindow window;
    EXPECT_EQ(ToolbarBackgroundView::attach(&window), nullptr);
    EXPECT_EQ(ToolbarBackgroundView::attach(nullptr), nullptr);
    // A refused attach() must not leave a half-made view behind in the window.
    EXPECT_TRUE(window.findChildren<ToolbarBackgroundView*>().isEmpty());
}

}  // namespace
}  // namespace uikit
