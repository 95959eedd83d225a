/*
 * Strokes a dashed rounded outline along the widget's edge; the pen is made at the first paint and
 * reused, while the outline is rebuilt from the current size each time.
 */
#include "uikit/decor/DashedLinesView.h"

#include <QPainter>

namespace uikit {

DashedLinesView::DashedLinesView(QWidget* parent) : QWidget(parent) {}

void DashedLinesView::paintEvent(QPaintEvent*) {
    if (!m_border) {
        QColor stroke(Qt::white);
        stroke.setAlphaF(0.2);
        QPen pen(stroke, 2, Qt::CustomDashLine, Qt::RoundCap);
        // Qt counts dash lengths in line widths.
        pen.setDashPattern({5.0 / 2, 3.0 / 2});
        m_border = DashedBorder{{}, {}, pen};
    }
    m_border->frame = QRectF(rect());
    m_border->path = QPainterPath();
    m_border->path.addRoundedRect(m_border->frame, kCornerRadius, kCornerRadius);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on this same outline, so the clip cuts off its outer half and about 1
    // of its 2 units shows.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    painter.setPen(m_border->pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_border->path);
}

}  // namespace uikit
