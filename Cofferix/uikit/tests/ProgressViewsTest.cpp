/*
 * Checks the progress ring, the overlay that blocks a screen while work goes on, and the
 * animations of position and rotation. The ring is checked through its angle function and sampled
 * pixels, the overlay through its state, its drawing and the clicks that get past it. Time is not
 * waited for: tests end a fade with finishAnimation() or move an animation with setCurrentTime(),
 * which makes the results repeatable. Overlays are children of the fixture's screen and go away
 * with it.
 */
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <limits>

#include "support/Rendering.h"
#include "uikit/progress/CircularProgressView.h"
#include "uikit/progress/LayerAnimation.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/progress/RotationEffect.h"
#include "uikit/progress/SpinnerIndicator.h"
#include "uikit/style/Palette.h"

using namespace uikit;

struct PieCase {
    int percent;
    int endAngle;
};

class PieEndAngle : public ::testing::TestWithParam<PieCase> {};

// Angles are in degrees, counted anticlockwise from three o'clock, so the pie starts at 90 and its
// end falls by 3.6 for each percent with the fraction of the sweep dropped: 1 % sweeps 3, giving
// 87, and 99 % sweeps 356, giving -266. At 100 % the sweep stays at 356, because a full 360 would
// put the end back on the start.
TEST_P(PieEndAngle, GrowsClockwiseFromTwelveOclock) {
    EXPECT_EQ(CircularProgressView::pieEndAngle(GetParam().percent), GetParam().endAngle);
}

INSTANTIATE_TEST_SUITE_P(Percents, PieEndAngle,
                         ::testing::Values(PieCase{0, 90}, PieCase{1, 87}, PieCase{25, 0},
                                           PieCase{50, -90}, PieCase{75, -180}, PieCase{99, -266},
                                           PieCase{100, -266}),
                         [](const auto& info) { return std::to_string(info.param.percent); });

namespace {

// The fixed 20 x 20 size is what the sampled coordinates in the ring tests are based on.
std::unique_ptr<CircularProgressView> makeRing(std::optional<int> percent) {
    auto ring = std::make_unique<CircularProgressView>();
    ring->setObjectName(QStringLiteral("syncProgress"));
    ring->resize(20, 20);
    ring->setColor(Qt::white);  // opaque, so coverage reads directly as alpha
    ring->setLastKnownProgress(percent);
    return ring;
}

}  // namespace

TEST(CircularProgressView, UnknownProgressDrawsNothing) {
    // The ring is a temporary that lives to the end of this statement, long enough to be rendered.
    const QImage image = uikit::testing::render(*makeRing(std::nullopt));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0);
        }
    }
    // A second view is needed for the default colour, because makeRing() replaces it with white.
    CircularProgressView fresh;
    fresh.setObjectName(QStringLiteral("freshProgress"));
    EXPECT_EQ(fresh.color(), Palette::white40());
}

// In a 20 x 20 view the ring lies in (2, 2, 16, 16) around (10, 10), radius 8.
TEST(CircularProgressView, QuarterFillsTheTopRightQuadrantOnly) {
    // The rectangle is drawn in by 2 on every side: 20 - 2 * 2 = 16.
    EXPECT_EQ(CircularProgressView::ringRect(QRectF(0, 0, 20, 20)), QRectF(2, 2, 16, 16));
    const QImage image = uikit::testing::render(*makeRing(25));
    // The four samples lie about 5 from the centre on the diagonals, well inside radius 8 and far
    // from the quadrants' borders, so they read as fully filled or fully clear.
    EXPECT_EQ(image.pixelColor(13, 6).alpha(), 255) << "top right is filled";
    EXPECT_EQ(image.pixelColor(6, 6).alpha(), 0) << "top left is not";
    EXPECT_EQ(image.pixelColor(13, 13).alpha(), 0) << "bottom right is not";
    EXPECT_EQ(image.pixelColor(6, 13).alpha(), 0) << "bottom left is not";
    // The outline is smoothed and covers these pixels only in part, hence a lower bound instead of
    // 255.
    EXPECT_GT(image.pixelColor(10, 2).alpha(), 60) << "the ring's top";
    EXPECT_GT(image.pixelColor(2, 10).alpha(), 60) << "the ring's left";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(CircularProgressView, FullProgressLeavesASliverOpen) {
    const QImage image = uikit::testing::render(*makeRing(100));
    // The gap left is 360 - 356 = 4 degrees, just to the left of twelve o'clock. The samples on
    // the diagonals stay clear of it.
    EXPECT_EQ(image.pixelColor(6, 6).alpha(), 255);
    EXPECT_EQ(image.pixelColor(6, 13).alpha(), 255);
    EXPECT_EQ(image.pixelColor(13, 13).alpha(), 255);
}

namespace {

// The screen is declared before the button because the button's initialiser takes it as parent;
// the parent then deletes the button.
struct OverlayFixture : ::testing::Test {
    QWidget screen;
    QPushButton* below = new QPushButton(QStringLiteral("Below"), &screen);

    void SetUp() override {
        screen.setObjectName(QStringLiteral("screen"));
        below->setObjectName(QStringLiteral("belowButton"));
        screen.resize(300, 200);
        // The button covers the whole screen, so any click the overlay lets through is counted.
        below->setGeometry(0, 0, 300, 200);
        screen.show();
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs on a screen
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
};

}  // namespace

TEST_F(OverlayFixture, FillsItsParentAndStartsFadedOut) {
    auto* overlay = new ProgressView(std::nullopt, false, &screen);
    EXPECT_EQ(overlay->geometry(), screen.rect());
    EXPECT_FALSE(overlay->visible());
    EXPECT_EQ(overlay->targetOpacity(), 0);
    EXPECT_FALSE(overlay->progressIndicator()->isAnimating());
    // The overlay has to follow later changes of its parent's size, not just copy the size at
    // construction.
    screen.resize(400, 250);
    EXPECT_EQ(overlay->geometry(), screen.rect());
}

TEST_F(OverlayFixture, ShownItDimsSpinsAndSwallowsClicks) {
    auto* overlay = new ProgressView(std::nullopt, false, &screen);
    QSignalSpy clicks(below, &QPushButton::clicked);
    overlay->show();
    // Jumps to the end of the fade; before that the opacity could be anything between 0 and 1.
    overlay->finishAnimation();
    EXPECT_EQ(overlay->opacity(), 1);
    EXPECT_TRUE(overlay->progressIndicator()->isAnimating());
    // The click goes to the native window, so Qt itself picks the widget under the point. Sent
    // straight to the button, it would bypass the overlay.
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 0);

    const QImage image = uikit::testing::render(screen);
    // The dim colour (black at 0.5) over whatever the button drew below.
    const QImage plain = [&] {
        overlay->hide();
        overlay->finishAnimation();
        return uikit::testing::render(screen);
    }();
    EXPECT_PIXEL(image, 5, 5,
                 uikit::testing::over(ProgressView::dimColor(), plain.pixelColor(5, 5)));

    EXPECT_FALSE(overlay->progressIndicator()->isAnimating());
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1) << "hidden, clicks reach what lies below";
}

TEST_F(OverlayFixture, EveryWayOfShowingAndHidingRunsTheOverlaysSteps) {
    // Calls go through a QWidget pointer, as from code that does not know the type. An overlay
    // that only redeclared show() or hide() would miss its steps here.
    QWidget* widget = new ProgressView(std::nullopt, false, &screen);
    auto* overlay = static_cast<ProgressView*>(widget);
    widget->show();
    EXPECT_TRUE(overlay->visible());
    EXPECT_TRUE(overlay->progressIndicator()->isAnimating());
    EXPECT_EQ(overlay->targetOpacity(), 1);
    widget->setVisible(false);
    // The flag, the spinner and the target opacity are read without ending the fade, so they must
    // change as soon as hiding begins.
    EXPECT_FALSE(overlay->visible());
    EXPECT_FALSE(overlay->progressIndicator()->isAnimating());
    EXPECT_EQ(overlay->targetOpacity(), 0);
    widget->setHidden(false);
    EXPECT_TRUE(overlay->progressIndicator()->isAnimating());
    widget->hide();
    // Only the end of the fade takes the widget itself off the screen, so isHidden() is checked
    // after it.
    overlay->finishAnimation();
    EXPECT_TRUE(widget->isHidden()) << "faded out, it leaves the screen";
}

TEST_F(OverlayFixture, ATransparentOverlayDrawsNothingButStillSwallowsClicks) {
    // The flag true makes the overlay transparent: it still takes the clicks but adds no dim
    // colour.
    auto* overlay = new ProgressView(25, true, &screen);
    QSignalSpy clicks(below, &QPushButton::clicked);
    overlay->show();
    overlay->finishAnimation();
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 0);
    const QImage shown = uikit::testing::render(screen);
    overlay->hide();
    overlay->finishAnimation();
    EXPECT_PIXEL(shown, 5, 5, uikit::testing::render(screen).pixelColor(5, 5));
    // The spinner sits 25 below the centre.
    EXPECT_EQ(overlay->progressIndicator()->geometry().center().y(), 100 + 25 - 1);
}

TEST(LayerAnimation, ASecondAnimationOfTheSameKindReplacesTheFirst) {
    QWidget icon;
    icon.setObjectName(QStringLiteral("syncIcon"));
    QAbstractAnimation* first =
        animateLayer(&icon, QPoint(0, 0), QPoint(10, 0), AnimationType::Movement, 0.4);
    QPointer<QAbstractAnimation> watch(first);
    QAbstractAnimation* second =
        animateLayer(&icon, QPoint(0, 0), QPoint(20, 0), AnimationType::Movement, 0.4);
    // The QPointer turns null only when the object is deleted, so the first animation is gone by
    // the time the second call returns. A pointer from an earlier call must not be used after
    // another of the same kind starts.
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(layerAnimation(&icon, AnimationType::Movement), second);
    EXPECT_EQ(layerAnimation(&icon, AnimationType::Rotation), nullptr);
    second->setCurrentTime(second->totalDuration());
    EXPECT_EQ(icon.pos(), QPoint(20, 0)) << "a finished animation keeps its end value";
}

namespace {

// Only the ratio of the two huge numbers matters: an end of -max over max / 12 seconds is -12
// radians per second. The empty start value stands in no relation to the turn.
QAbstractAnimation* spinStatusIcon(QWidget& icon) {
    return animateLayer(&icon, QVariant(QRectF()), -std::numeric_limits<double>::max(),
                        AnimationType::Rotation, std::numeric_limits<double>::max() / 12);
}

}  // namespace

TEST(LayerAnimation, TheStatusIconSpinIsEndlessAtTwelveRadiansPerSecond) {
    QWidget icon;
    icon.setObjectName(QStringLiteral("syncIcon"));
    QAbstractAnimation* spin = spinStatusIcon(icon);
    // In Qt a loop count of -1 means without end.
    EXPECT_EQ(spin->loopCount(), -1);
    // One turn of 2 * pi at 12 radians per second takes 523.6 ms. Durations are whole
    // milliseconds, hence the tolerance of 1.
    EXPECT_NEAR(spin->duration(), 2 * M_PI / 12 * 1000, 1);
    spin->setCurrentTime(spin->duration() / 4);
    auto* effect = qobject_cast<RotationEffect*>(icon.graphicsEffect());
    ASSERT_TRUE(effect);
    // A quarter of the duration loses its fraction in the integer division. Up to 1 ms at 12
    // radians per second is 0.012, which the tolerance of 0.05 absorbs. The negative sign is the
    // clockwise direction.
    EXPECT_NEAR(effect->rotation(), -M_PI / 2, 0.05) << "clockwise";
}

// A plain image view spins by itself: its drawing turns a quarter clockwise a quarter turn later.
TEST(LayerAnimation, ASpinningIconIsDrawnTurned) {
    QWidget host;
    host.setObjectName(QStringLiteral("cell"));
    host.resize(20, 20);
    auto* icon = new QLabel(&host);
    icon->setObjectName(QStringLiteral("syncIcon"));
    QPixmap image(20, 20);
    image.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so the drawing is finished
    // before the label takes the pixmap.
    QPainter(&image).fillRect(0, 0, 20, 10, Qt::white);  // the top half
    icon->setPixmap(image);
    icon->setGeometry(0, 0, 20, 20);
    QAbstractAnimation* spin = spinStatusIcon(*icon);
    // Paused, the animation cannot move on between setting a time and rendering it.
    spin->pause();
    spin->setCurrentTime(0);
    const QImage start = uikit::testing::render(*icon);
    spin->setCurrentTime(spin->duration() / 4);
    const QImage quarter = uikit::testing::render(*icon);
    EXPECT_NE(start, quarter);
    EXPECT_EQ(start.pixelColor(10, 4).alpha(), 255);
    EXPECT_EQ(start.pixelColor(16, 15).alpha(), 0);
    // Pixel (16, 15) lies in the lower right quarter: clear while white fills the top half, white
    // once that half has turned to the right. The left side, sampled at (3, 10), must then be
    // clear.
    EXPECT_EQ(quarter.pixelColor(16, 15).alpha(), 255) << "the top half is now on the right";
    EXPECT_EQ(quarter.pixelColor(3, 10).alpha(), 0);
}
