#include "uikit/decor/GradientBackgroundView.h"

#include <QPaintEvent>
#include <QPainter>

#include "uikit/support/KitImages.h"

namespace uikit {

GradientBackgroundView::GradientBackgroundView(QWidget* parent) : QWidget(parent) {}

void GradientBackgroundView::paintEvent(QPaintEvent* event) {
    const QRect target = event->rect();
    // Drawn at the target's height so the stretch is horizontal only; the image is symmetric
    // left to right, so turning it by 180 degrees and then flipping it vertically for the
    // y-up drawing leaves it mirrored left to right, which it does not show.
    const qreal ratio = devicePixelRatioF();
    const QPixmap image =
        KitImages::pixmap(QStringLiteral("darkToolbarButtonGradient"),
                          QSize(2 * kSideCap + 1, qMax(1, target.height())), ratio);
    if (image.isNull()) {
        return;
    }
    const QPixmap turned = image.transformed(QTransform().rotate(180));
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    // Source rectangles are in the image's own pixels.
    const int w = turned.width();
    const int h = turned.height();
    const int sourceCap = qRound(kSideCap * ratio);
    const int cap = qMin(kSideCap, target.width() / 2);
    // Flipped vertically, as the designs draw with y up.
    painter.translate(0, target.top() * 2 + target.height());
    painter.scale(1, -1);
    painter.drawPixmap(QRect(target.left(), target.top(), cap, target.height()), turned,
                       QRect(0, 0, sourceCap, h));
    painter.drawPixmap(
        QRect(target.left() + cap, target.top(), target.width() - 2 * cap, target.height()), turned,
        QRect(sourceCap, 0, w - 2 * sourceCap, h));
    painter.drawPixmap(QRect(target.right() + 1 - cap, target.top(), cap, target.height()), turned,
                       QRect(w - sourceCap, 0, sourceCap, h));
}

}  // namespace uikit
