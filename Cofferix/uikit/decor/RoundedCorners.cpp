/*
 * Builds a rectangle's outline corner by corner in y-up space and converts it to Qt's coordinates
 * at the end.
 */
#include "uikit/decor/RoundedCorners.h"

#include "uikit/support/DrawingRules.h"

namespace uikit {

QPainterPath makeRoundedCorners(const QSet<Corners>& corners, QSizeF size, qreal radius) {
    const qreal w = size.width();
    const qreal h = size.height();
    // The radius is not clamped: above half the shorter side, neighbouring curves would overlap.
    const qreal r = radius;
    // Walked in the designs' y-up space, counter-clockwise from the bottom-right corner.
    QPainterPath up(QPointF(w, 0));
    auto corner = [&](Corners which, QPointF before, QPointF at, QPointF after) {
        if (corners.contains(which)) {
            // For the bottom-right corner at width 10 and radius 3, the path goes back to (7, 0)
            // and then curves to (10, 3).
            up.lineTo(before);
            up.cubicTo(at, at, after);
        } else {
            up.lineTo(at);
        }
    };
    corner(Corners::bottomRight, {w - r, 0}, {w, 0}, {w, r});
    corner(Corners::topRight, {w, h - r}, {w, h}, {w - r, h});
    corner(Corners::topLeft, {r, h}, {0, h}, {0, h - r});
    corner(Corners::bottomLeft, {0, r}, {0, 0}, {r, 0});
    return UpwardAxis(h).map(up);
}

}  // namespace uikit
