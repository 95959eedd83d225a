#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "support/Rendering.h"
#include "uikit/support/DrawingRules.h"

using namespace uikit;

TEST(UpwardAxis, MapsPointsRectanglesAndOffsetsOntoTheDownwardAxis) {
    const UpwardAxis axis(30);
    EXPECT_EQ(axis.map(QPointF(4, 0)), QPointF(4, 30));
    EXPECT_EQ(axis.map(QPointF(4, 30)), QPointF(4, 0));
    // (0, 0, 10, 2) sits on the bottom edge in the y-up space.
    EXPECT_EQ(axis.map(QRectF(0, 0, 10, 2)), QRectF(0, 28, 10, 2));
    EXPECT_EQ(axis.mapOffset(QPointF(0, 0.5)), QPointF(0, -0.5));
}

// Layers read from the top down: the gradient's start point is the top edge, a sublayer at the
// origin lies along the top, and a positive shadow offset falls downwards.
TEST(LayerAxis, ReadsALayerFromItsTopEdgeDown) {
    const LayerAxis axis(QRectF(10, 20, 100, 40));
    EXPECT_EQ(axis.mapUnitPoint(QPointF(0.5, 0)), QPointF(60, 20));
    EXPECT_EQ(axis.mapUnitPoint(QPointF(0.5, 1)), QPointF(60, 60));
    EXPECT_EQ(axis.map(QRectF(0, 0, 100, 0.5)), QRectF(10, 20, 100, 0.5));
    EXPECT_EQ(LayerAxis::mapOffset(QPointF(0, 0.5)), QPointF(0, 0.5));
}

TEST(IntegralRect, RoundsOutwardToWholePixels) {
    EXPECT_EQ(integralRect(QRectF(0, -0.5, 14, 14)), QRectF(0, -1, 14, 15));
    EXPECT_EQ(integralRect(QRectF(1.2, 2.7, 3.1, 1)), QRectF(1, 2, 4, 2));
}

// The corner bits keep the y-up meaning: "minimum y" corners are the bottom ones on screen.
struct CornerCase {
    unsigned corners;
    bool topLeft, topRight, bottomLeft, bottomRight;
};

class RoundedCornersPathTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(RoundedCornersPathTest, RoundsOnlyTheNamedCorners) {
    const CornerCase c = GetParam();
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillPath(roundedCornersPath(QRectF(0, 0, 40, 40), 10, c.corners), Qt::white);
    painter.end();
    // A corner pixel is painted exactly when its corner stays square.
    EXPECT_EQ(image.pixelColor(0, 0).alpha() == 0, c.topLeft);
    EXPECT_EQ(image.pixelColor(39, 0).alpha() == 0, c.topRight);
    EXPECT_EQ(image.pixelColor(0, 39).alpha() == 0, c.bottomLeft);
    EXPECT_EQ(image.pixelColor(39, 39).alpha() == 0, c.bottomRight);
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(Corners, RoundedCornersPathTest,
                         ::testing::Values(CornerCase{AllCorners, true, true, true, true},
                                           CornerCase{NoCorners, false, false, false, false},
                                           CornerCase{MinXMinYCorner, false, false, true, false},
                                           CornerCase{MaxXMinYCorner, false, false, false, true},
                                           CornerCase{MinXMaxYCorner, true, false, false, false},
                                           CornerCase{MaxXMaxYCorner, false, true, false, false}),
                         [](const auto& info) {
                             return "mask" + std::to_string(info.param.corners);
                         });
