/*
 * Draws a rounded panel behind one label. Nothing is painted until setUpLayer() has run, so a
 * colour given earlier is kept and shows from then on.
 */
#include "browser/sidebars/SidebarEmptyStateView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "uikit/controls/LockerLabel.h"

namespace cofferix {

SidebarEmptyStateView::SidebarEmptyStateView(QWidget* parent)
    : QWidget(parent), m_titleLabel(new uikit::LockerLabel(this)) {
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
}

void SidebarEmptyStateView::setUpLayer() {
    m_layerSetUp = true;
    update();
}

void SidebarEmptyStateView::setLayerBackground(const QColor& colour) {
    m_background = colour;
    update();
}

void SidebarEmptyStateView::paintEvent(QPaintEvent*) {
    if (!m_layerSetUp) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // Half a point in from each edge, the one-point pen centred on the path stays inside the
    // widget: at width 100 the path runs from 0.5 to 99.5.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(panel, m_background);
    // The border is clear: it keeps its one point of room and draws nothing.
    painter.setPen(QPen(Qt::transparent, 1));
    painter.drawPath(panel);
}

}  // namespace cofferix
