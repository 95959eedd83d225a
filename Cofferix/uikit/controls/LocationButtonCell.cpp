/*
 * Shifts the given frame by an inset and draws into it; the caller sets up the painter beforehand.
 */
#include "uikit/controls/LocationButtonCell.h"

#include <QIcon>
#include <QPainter>

namespace uikit {

void LocationButtonCell::drawImage(QPainter& painter, const QIcon& image,
                                   const QRectF& frame) const {
    // Rounds outwards to whole pixels: with the inset of 2, a frame from 1.5 to 17.5 is painted
    // from 3 to 20.
    image.paint(&painter, frame.translated(imagePaddingLeft, 0).toAlignedRect());
}

QRectF LocationButtonCell::drawTitle(QPainter& painter, const QString& title,
                                     const QRectF& frame) const {
    const QRectF moved = frame.translated(textPaddingLeft, 0);
    painter.drawText(
        moved, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, title);
    return moved;
}

}  // namespace uikit
