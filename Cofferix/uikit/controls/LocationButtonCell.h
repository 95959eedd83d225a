#pragma once

#include <QRectF>
#include <QString>

class QIcon;
class QPainter;

namespace uikit {

// The two drawing steps of a location or path button: its image and its title from the left,
// each at a fixed inset from the frame it is given. Stateless besides the insets.
class LocationButtonCell {
public:
    // Points.
    qreal imagePaddingLeft = 2.0;
    qreal textPaddingLeft = 6.0;

    // Draws the image in `frame` moved right by imagePaddingLeft, at the frame's size.
    void drawImage(QPainter& painter, const QIcon& image, const QRectF& frame) const;
    // Draws the title on one line, centred vertically, in `frame` moved right by
    // textPaddingLeft, in the painter's font and pen and never shortened (it may run past the
    // frame); returns the moved frame.
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame) const;
};

}  // namespace uikit
