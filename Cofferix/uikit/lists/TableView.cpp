#include "uikit/lists/TableView.h"

#include <QMouseEvent>

#include "uikit/shell/KitServices.h"

namespace uikit {

TableView::TableView(QWidget* parent)
    : QTableView(parent), m_modalCoordinator(KitServices::modalCoordinator()) {}

void TableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        secondaryPress(event);
        return;
    }
    if (onLeftClick) {
        onLeftClick();
    }
    QTableView::mousePressEvent(event);
}

void TableView::secondaryPress(QMouseEvent* event) {
    if (m_modalCoordinator.isModalViewPresented()) {
        event->accept();
        return;
    }
    if (onRightClick) {
        onRightClick();
    }
    QTableView::mousePressEvent(event);
}

bool TableView::swallowsMenu(QEvent* event) const {
    if (event->type() != QEvent::ContextMenu || !m_modalCoordinator.isModalViewPresented()) {
        return false;
    }
    event->accept();
    return true;
}

// Menu requests reach the table through its viewport or directly (the menu key); a custom menu
// policy answers them before any contextMenuEvent, so both paths are closed here.
bool TableView::viewportEvent(QEvent* event) {
    return swallowsMenu(event) || QTableView::viewportEvent(event);
}

bool TableView::event(QEvent* event) {
    return swallowsMenu(event) || QTableView::event(event);
}

}  // namespace uikit
