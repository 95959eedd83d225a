#pragma once

#include <QPainterPath>
#include <QSet>
#include <QSizeF>

namespace uikit {

// Corners of a rectangle as the designs name them (y axis up: "bottom" is the bottom on screen).
enum class Corners { topLeft = 0, bottomLeft = 1, topRight = 2, bottomRight = 3 };

inline size_t qHash(Corners corner, size_t seed = 0) {
    return ::qHash(static_cast<int>(corner), seed);
}

// The outline of a `size` rectangle at the origin whose listed corners are curved with `radius`
// (a cubic curve whose control points both lie on the corner) and the others square, in Qt
// coordinates. Meant for filling and masking; it is left open.
QPainterPath makeRoundedCorners(const QSet<Corners>& corners, QSizeF size, qreal radius);

}  // namespace uikit
