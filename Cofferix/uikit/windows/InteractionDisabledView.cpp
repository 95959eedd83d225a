#include "uikit/windows/InteractionDisabledView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace uikit {

InteractionDisabledView::InteractionDisabledView(QWidget* parent) : QWidget(parent) {
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void InteractionDisabledView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (auto* delegate = m_viewDelegate.get()) {
        delegate->didClickInteractionDisabledView();
    }
}

void InteractionDisabledView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void InteractionDisabledView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

}  // namespace uikit
