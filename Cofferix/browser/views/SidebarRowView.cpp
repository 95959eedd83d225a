/*
 * Fills a sidebar row with one cached colour, which changes only in updateBackground().
 */
#include "browser/views/SidebarRowView.h"

#include <QPainter>

namespace cofferix {

SidebarRowView::SidebarRowView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sidebarRowView"));
    setAttribute(Qt::WA_TranslucentBackground);
}

// Flags and colours are plain fields, so a change to either shows only after this call; the drag
// colour is tested first and hides the selection.
void SidebarRowView::updateBackground() {
    if (isDragAndDropBackgroundEnabled) {
        m_background = dragAndDropBackgroundColor;
    } else {
        m_background = isSelectedRow ? selectionColor : QColor(Qt::transparent);
    }
    update();
}

void SidebarRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

}  // namespace cofferix
