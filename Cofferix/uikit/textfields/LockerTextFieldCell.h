#pragma once

#include <QRectF>

namespace uikit {

// Where the kit's text fields place their text: x at 8 (absolute), 15 narrower than the
// platform's rectangle, and a line of `cellHeight` centred vertically in it.
class LockerTextFieldCell {
public:
    static constexpr qreal kTextX = 8;
    static constexpr qreal kWidthReduction = 15;

    static QRectF drawingRect(const QRectF& platformRect, qreal cellHeight);
};

}  // namespace uikit
