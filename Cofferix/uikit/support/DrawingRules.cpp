#include "uikit/support/DrawingRules.h"

#include <QtMath>

namespace uikit {

QRectF UpwardAxis::map(const QRectF& upRect) const {
    return QRectF(upRect.x(), m_height - upRect.y() - upRect.height(), upRect.width(),
                  upRect.height())
        .normalized();
}

QPainterPath roundedCornersPath(const QRectF& rect, qreal radius, unsigned corners) {
    // Built in the y-up space of the rectangle itself, then mapped, so that the corner bits keep
    // the meaning the designs give them.
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal r = qBound<qreal>(0, radius, qMin(w, h) / 2);
    auto radiusOf = [&](unsigned corner) { return (corners & corner) ? r : 0.0; };
    const qreal bottomLeft = radiusOf(MinXMinYCorner);
    const qreal bottomRight = radiusOf(MaxXMinYCorner);
    const qreal topLeft = radiusOf(MinXMaxYCorner);
    const qreal topRight = radiusOf(MaxXMaxYCorner);

    QPainterPath up;
    // QPainterPath reads arc angles with y pointing down; in the y-up space they turn the other
    // way.
    auto upArc = [&up](const QRectF& box, qreal start, qreal sweep) {
        up.arcTo(box, -start, -sweep);
    };
    up.moveTo(bottomLeft, 0);
    up.lineTo(w - bottomRight, 0);
    if (bottomRight > 0) {
        upArc(QRectF(w - 2 * bottomRight, 0, 2 * bottomRight, 2 * bottomRight), -90, 90);
    }
    up.lineTo(w, h - topRight);
    if (topRight > 0) {
        upArc(QRectF(w - 2 * topRight, h - 2 * topRight, 2 * topRight, 2 * topRight), 0, 90);
    }
    up.lineTo(topLeft, h);
    if (topLeft > 0) {
        upArc(QRectF(0, h - 2 * topLeft, 2 * topLeft, 2 * topLeft), 90, 90);
    }
    up.lineTo(0, bottomLeft);
    if (bottomLeft > 0) {
        upArc(QRectF(0, 0, 2 * bottomLeft, 2 * bottomLeft), 180, 90);
    }
    up.closeSubpath();
    return UpwardAxis(h).map(up).translated(rect.topLeft());
}

QRectF integralRect(const QRectF& rect) {
    const qreal left = qFloor(rect.left());
    const qreal top = qFloor(rect.top());
    return QRectF(left, top, qCeil(rect.right()) - left, qCeil(rect.bottom()) - top);
}

}  // namespace uikit
