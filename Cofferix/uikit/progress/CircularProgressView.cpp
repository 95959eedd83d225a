/*
 * Paints a thin ring with a filled slice for a known percentage. Both setters store their value
 * and ask for a repaint; the geometry comes from two static functions that depend on their
 * arguments alone.
 */
#include "uikit/progress/CircularProgressView.h"

#include <QPainter>
#include <cmath>

#include "uikit/style/Palette.h"

namespace uikit {

namespace {

constexpr int kStartAngle = 90;
// QPainter counts angles in sixteenths of a degree.
constexpr int kQtAngleUnit = 16;

}  // namespace

CircularProgressView::CircularProgressView(QWidget* parent)
    : QWidget(parent), m_color(Palette::white40()) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void CircularProgressView::setLastKnownProgress(std::optional<int> percent) {
    m_lastKnownProgress = percent;
    update();
}

void CircularProgressView::setColor(const QColor& color) {
    m_color = color;
    update();
}

QRectF CircularProgressView::ringRect(const QRectF& bounds) {
    // The size shrinks by 4 because the inset of 2 applies on both sides: bounds of 0, 0, 16, 16
    // give 2, 2, 12, 12.
    return QRectF(std::trunc(bounds.x()) + 2, std::trunc(bounds.y()) + 2,
                  std::trunc(bounds.width()) - 4, std::trunc(bounds.height()) - 4);
}

int CircularProgressView::pieEndAngle(int percent) {
    // Integer division drops the fraction: 33 gives 90 - 118 = -28. 100 counts as 99 and gives 90
    // - 356 = -266.
    const int p = percent == 100 ? 99 : percent;
    return kStartAngle - (p * 360) / 100;
}

void CircularProgressView::paintEvent(QPaintEvent*) {
    if (!m_lastKnownProgress) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring's rectangle is symmetric about the centre, so the y-up rule leaves it as it is;
    // the angles are screen angles, which QPainter takes directly.
    const QRectF ring = ringRect(QRectF(rect()));
    painter.setPen(QPen(m_color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);

    const int span = pieEndAngle(*m_lastKnownProgress) - kStartAngle;
    // At 0 percent only the ring is drawn.
    if (span == 0) {
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // A negative span runs clockwise in QPainter: 25 percent gives -90 degrees, passed as -1440.
    painter.drawPie(ring, kStartAngle * kQtAngleUnit, span * kQtAngleUnit);
}

}  // namespace uikit
