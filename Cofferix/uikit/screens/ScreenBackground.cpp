#include "uikit/screens/ScreenBackground.h"

#include <QPainter>

#include "uikit/style/Gradients.h"

namespace uikit {

void paintScreenBackground(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, Gradients::layerGradient(QRectF(rect), Gradients::screenBackground()));
}

}  // namespace uikit
