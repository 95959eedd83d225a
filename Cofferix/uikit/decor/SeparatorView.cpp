/*
 * Fills the widget with white at an opacity given in percent, and repaints whenever that is set.
 */
#include "uikit/decor/SeparatorView.h"

#include <QPainter>

namespace uikit {

SeparatorView::SeparatorView(QWidget* parent) : QWidget(parent) {}

void SeparatorView::setAlpha(qreal percent) {
    m_alpha = percent;
    QColor white(Qt::white);
    // 15 gives 0.15 and 150 is capped at 1, while alpha() still returns the 150 passed in.
    white.setAlphaF(qBound<qreal>(0, percent / 100, 1));
    m_fill = white;
    update();
}

void SeparatorView::paintEvent(QPaintEvent*) {
    if (!m_fill) {
        return;
    }
    QPainter(this).fillRect(rect(), *m_fill);
}

AdjustableSeparatorView::AdjustableSeparatorView(const QRect& frame, QWidget* parent)
    : SeparatorView(parent) {
    setGeometry(frame);
    setAlpha(15);
}

}  // namespace uikit
