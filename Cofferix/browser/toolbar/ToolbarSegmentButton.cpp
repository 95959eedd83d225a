/*
 * Paints one checkable segment in layers: the tinted image first, then a white overlay while
 * checked and another while pressed. The position given to setPosition() decides the rounded
 * corners, and so the outline that both overlays fill. The checked state picks the image's tint at
 * each paint, so no recoloured copy is kept.
 */
#include "browser/toolbar/ToolbarSegmentButton.h"

#include <QPainter>

#include "browser/toolbar/LockerToolbarItemType.h"
#include "uikit/support/DrawingRules.h"

namespace cofferix {
namespace {

// The image recoloured to `tint`, keeping its alpha.
QPixmap tintedSegmentImage(const QIcon& icon, QSize size, qreal ratio, const QColor& tint) {
    QPixmap pixmap = icon.pixmap(size * ratio);
    // An icon without an image gives a null pixmap, which cannot be painted on; paintEvent() then
    // draws the overlays alone.
    if (pixmap.isNull()) {
        return pixmap;
    }
    // The image was requested in device pixels (16 points at ratio 2 is 32 pixels), so the ratio
    // makes it draw at 16 points again.
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), tint);
    return pixmap;
}

}  // namespace

ToolbarSegmentButton::ToolbarSegmentButton(const QIcon& image, QWidget* parent)
    : QAbstractButton(parent) {
    setIcon(image);
    setCheckable(true);
    setIconSize(QSize(16, 16));
    setCursor(Qt::ArrowCursor);
}

void ToolbarSegmentButton::setPosition(ButtonPosition position) {
    m_position = position;
    update();
}

unsigned ToolbarSegmentButton::maskedCorners() const {
    switch (m_position) {
        case ButtonPosition::left:
            return uikit::MinXMinYCorner | uikit::MinXMaxYCorner;
        case ButtonPosition::right:
            return uikit::MaxXMinYCorner | uikit::MaxXMaxYCorner;
        case ButtonPosition::center:
            break;
    }
    return uikit::NoCorners;
}

QSize ToolbarSegmentButton::sizeHint() const {
    return toolbarItemMinimumSize(LockerToolbarItemType::viewType);
}

void ToolbarSegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = uikit::roundedCornersPath(rect(), cornerRadius(), maskedCorners());
    const QPixmap image = tintedSegmentImage(icon(), iconSize(), devicePixelRatioF(),
                                             isChecked() ? checkedTint() : QColor(Qt::white));
    if (!image.isNull()) {
        const QSize size = iconSize();
        // Centres the image: a 36 by 22 segment with a 16-point icon puts it at (10, 3).
        painter.drawPixmap(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           image);
    }
    // The overlays lie above the image, as layers over the button's content would.
    if (isChecked()) {
        // 0.65 of 255 rounds to alpha 166; a checked segment that is pressed gets the second
        // overlay, of alpha 51, on top.
        painter.fillPath(shape, QColor(255, 255, 255, qRound(kDimAlpha * 255)));
    }
    if (isDown()) {
        painter.fillPath(shape, QColor(255, 255, 255, qRound(kClickAlpha * 255)));
    }
}

}  // namespace cofferix
