/*
 * Draws widgets into images, compares colours and waits on the event loop for tests. A test
 * renders a widget, reads a pixel and checks it with near(), often against a colour worked out
 * with over().
 */
#include "support/Rendering.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace uikit::testing {

// Without the background flag, places the widget does not paint stay transparent.
QImage render(QWidget& widget) {
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (!widget.graphicsEffect()) {
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // A widget's own graphics effect (a shadow) is drawn only when its parent draws it.
    QWidget* parent = widget.parentWidget();
    std::unique_ptr<QWidget> host;
    const QPoint position = widget.pos();
    if (!parent) {
        host = std::make_unique<QWidget>();
        host->resize(widget.size());
        // setParent() hides a widget, so it is shown again for the host to draw it.
        widget.setParent(host.get());
        widget.move(0, 0);
        widget.show();
        parent = host.get();
    }
    // The region's top left corner lands at the image's origin: a widget at (40, 10) is still
    // drawn from (0, 0). What the effect paints outside the widget's geometry is cut off.
    parent->render(&image, QPoint(), QRegion(widget.geometry()), QWidget::DrawChildren);
    if (host) {
        // Detached before `host` goes out of scope, which would otherwise delete the caller's
        // widget with it.
        widget.setParent(nullptr);
        widget.move(position);
    }
    return image;
}

QColor over(const QColor& color, const QColor& below) {
    const qreal a = color.alphaF();
    const qreal b = below.alphaF() * (1 - a);
    const qreal out = a + b;
    // Both colours are fully transparent; the division in `mix` would be by zero.
    if (out <= 0) {
        return QColor(0, 0, 0, 0);
    }
    // QColor components are not premultiplied, hence the division: black at alpha 0.5 over opaque
    // white gives a = 0.5, b = 0.5, out = 1 and a grey of 0.5.
    auto mix = [&](qreal top, qreal bottom) { return (top * a + bottom * b) / out; };
    return QColor::fromRgbF(mix(color.redF(), below.redF()), mix(color.greenF(), below.greenF()),
                            mix(color.blueF(), below.blueF()), out);
}

bool near(const QColor& actual, const QColor& expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString describe(const QColor& color) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that comes true during the last round of
    // events still counts.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace uikit::testing
