#include "uikit/windows/SizeObserveView.h"

namespace uikit {

SizeObserveView::SizeObserveView(QWidget* parent) : QWidget(parent) {}

void SizeObserveView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    report();
}

void SizeObserveView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    report();
}

void SizeObserveView::report() {
    if (onFrameChange) {
        onFrameChange(geometry());
    }
}

}  // namespace uikit
