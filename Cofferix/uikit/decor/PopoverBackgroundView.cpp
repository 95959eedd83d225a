/*
 * Fills the whole widget with one palette colour, looked up again at each paint.
 */
#include "uikit/decor/PopoverBackgroundView.h"

#include <QPainter>

#include "uikit/style/Palette.h"

namespace uikit {

PopoverBackgroundView::PopoverBackgroundView(QWidget* parent) : QWidget(parent) {}

void PopoverBackgroundView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Palette::windowGradientBottom());
}

}  // namespace uikit
