/*
 * Draws a widget's rendered content turned by an angle. Setting the rotation property, as an
 * animation does on each step, asks for a repaint that runs draw().
 */
#include "uikit/progress/RotationEffect.h"

#include <QPainter>
#include <QtMath>

namespace uikit {

RotationEffect::RotationEffect(QObject* parent) : QGraphicsEffect(parent) {}

void RotationEffect::setRotation(qreal radians) {
    if (radians == m_rotation) {
        return;
    }
    m_rotation = radians;
    update();
}

void RotationEffect::draw(QPainter* painter) {
    // Unturned content is drawn directly, without the detour through a pixmap.
    if (m_rotation == 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (content.isNull()) {
        return;
    }
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre and back makes the turn pivot there instead of at the top
    // left corner.
    painter->translate(centre);
    // QPainter turns clockwise for positive degrees.
    painter->rotate(-qRadiansToDegrees(m_rotation));
    painter->translate(-centre);
    painter->drawPixmap(offset, content);
    painter->restore();
}

}  // namespace uikit
