/*
 * Keeps the configured style and paints from an adjusted copy of it, using the shared button
 * drawing: fill, image, title, then edge line. configure() must run first, as an unconfigured
 * button paints nothing.
 */
#include "uikit/controls/LocationButton.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "uikit/controls/ButtonPainting.h"

namespace uikit {

using namespace buttonpainting;

namespace {

constexpr int kImageGap = 6;

}  // namespace

LocationButton::LocationButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setAutoDefault(false);
}

void LocationButton::configure(const QString& title, const LockerButtonDTO& style) {
    m_dto = style;
    // Refreshes a shadow that was installed from outside.
    if (qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
        applyRaisedShadow(this);  // it never makes a shadow of its own
    }
    LockerButtonDTO drawn = style;
    drawn.underlineStyle.reset();
    setFont(titleFont(drawn));
    setText(title);
    update();
}

void LocationButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_dto) {
        return;
    }
    // Working on a copy leaves dto() returning the style exactly as it was given.
    LockerButtonDTO look = *m_dto;
    look.backgroundColor = Palette::graphite();
    look.maskedCorners = AllCorners;
    look.borderWidth = 0;
    look.underlineStyle.reset();
    const QRectF bounds = rect();
    drawFill(painter, bounds, look);
    QRectF content = bounds.adjusted(look.horizontalInset, 0, -look.horizontalInset, 0);
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QRect imageRect(qRound(content.left()), (height() - size.height()) / 2, size.width(),
                              size.height());
        icon().paint(&painter, imageRect);
        // QRect::right() is the last pixel inside, hence the 1: an image 16 wide at 8 ends at 23,
        // and the title starts at 30.
        content.setLeft(imageRect.right() + 1 + kImageGap);
    }
    drawTitle(painter, content, text(), look);
    drawEdgeLine(painter, bounds, Palette::white30(), look.cornerRadius);
}

}  // namespace uikit
