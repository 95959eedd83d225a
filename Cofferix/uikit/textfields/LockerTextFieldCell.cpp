/*
 * Computes the text line's rectangle: a 200 by 40 field with a 20-pixel line gives x 8, y 10,
 * width 185.
 */
#include "uikit/textfields/LockerTextFieldCell.h"

namespace uikit {

QRectF LockerTextFieldCell::drawingRect(const QRectF& platformRect, qreal cellHeight) {
    return QRectF(kTextX, platformRect.y() + (platformRect.height() - cellHeight) / 2,
                  platformRect.width() - kWidthReduction, cellHeight);
}

}  // namespace uikit
