#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

// The rules by which the kit's drawings and sizes carry over to Qt, kept in this one place:
//
// 1. Sizes: the designs give sizes in points; a point is one Qt device-independent pixel, and a
//    font of N points is a font of pixel size N.
// 2. Drawing axes: the designs draw paths in a space whose y axis points up from the bottom edge
//    of the widget; Qt's y axis points down from the top. Every coordinate, rectangle, path and
//    corner of a drawing passes through UpwardAxis before it reaches a QPainter or a geometry.
//    Layout distances (an edge or a centre so many pixels from another) already read downwards
//    and are not mapped. Angles of pies and arcs are not mapped: QPainter's angles are already read
//    on screen (0 at three o'clock, positive counter-clockwise), so clockwise from twelve o'clock
//    is a start of 90 * 16 with a negative span.
// 3. Layer axes: the geometry of a layer (the unit points of a gradient, the frame of a sublayer,
//    the offset of a shadow) reads from the top edge down, as on the kit's controls, and passes
//    through LayerAxis. So a gradient from (0.5, 0) to (0.5, 1) puts its first colour on top (the
//    screen background runs from windowGradientTop down to windowGradientBottom, the primary
//    gradient from its light first colour down to its darker second), the edge line at
//    (0, 0, width, 0.5) lies along the top, and a shadow offset of (0, 0.5) falls downwards.
namespace uikit {

// Rule 1: the pixel size of a font or length given in points.
constexpr qreal pointsToPixels(qreal points) {
    return points;
}

// Which corners of a rectangle are rounded, named as the designs name them (y axis up):
// "minimum y" is the bottom edge on screen.
enum CornerMask : unsigned {
    MinXMinYCorner = 1,  // bottom left on screen
    MaxXMinYCorner = 2,  // bottom right on screen
    MinXMaxYCorner = 4,  // top left on screen
    MaxXMaxYCorner = 8,  // top right on screen
    AllCorners = 15,
    NoCorners = 0,
};

// Rule 2: maps the y-up space of a widget `height` high onto Qt's y-down space.
class UpwardAxis {
public:
    explicit UpwardAxis(qreal height) : m_height(height) {}

    QPointF map(QPointF upPoint) const { return {upPoint.x(), m_height - upPoint.y()}; }
    QRectF map(const QRectF& upRect) const;
    QPainterPath map(const QPainterPath& upPath) const { return transform().map(upPath); }
    // A displacement (a movement) rather than a position.
    QPointF mapOffset(QPointF upOffset) const { return {upOffset.x(), -upOffset.y()}; }
    QTransform transform() const { return QTransform(1, 0, 0, -1, 0, m_height); }

private:
    qreal m_height;
};

// Rule 3: maps a layer's geometry onto a widget `rect`; both read from the top down.
class LayerAxis {
public:
    explicit LayerAxis(const QRectF& rect) : m_rect(rect) {}

    // A point of the layer's unit square (gradient start and end points).
    QPointF mapUnitPoint(QPointF unitPoint) const {
        return {m_rect.left() + unitPoint.x() * m_rect.width(),
                m_rect.top() + unitPoint.y() * m_rect.height()};
    }
    // A sublayer's frame, given from the layer's origin.
    QRectF map(const QRectF& layerRect) const { return layerRect.translated(m_rect.topLeft()); }
    // A shadow's offset.
    static QPointF mapOffset(QPointF layerOffset) { return layerOffset; }

private:
    QRectF m_rect;
};

// A rectangle (in Qt coordinates) whose corners named in `corners` (CornerMask bits) are rounded
// with `radius` and the others square, as a path in Qt coordinates.
QPainterPath roundedCornersPath(const QRectF& rect, qreal radius, unsigned corners);

// Rounds a rectangle outward to whole pixels.
QRectF integralRect(const QRectF& rect);

}  // namespace uikit
