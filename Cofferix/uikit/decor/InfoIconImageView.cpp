/*
 * Switches a label between two shared pixmaps as the pointer moves in and out of a rectangle fixed
 * at construction. Move and leave events both feed one setter, which swaps the pixmap only on a
 * change.
 */
#include "uikit/decor/InfoIconImageView.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include "uikit/support/KitImages.h"

namespace uikit {
namespace {
constexpr QSize kIconSize(16, 16);
}

// Loaded on the first call, which needs the application object to exist already because its pixel
// ratio is read.
const QPixmap& InfoIconImageView::normalImage() {
    // Shared by every info icon, so made for the application's screens.
    static const QPixmap image =
        KitImages::pixmap(QStringLiteral("infoIconNormal"), kIconSize, qApp->devicePixelRatio());
    return image;
}

const QPixmap& InfoIconImageView::hoverImage() {
    // Shared by every info icon, so made for the application's screens.
    static const QPixmap image =
        KitImages::pixmap(QStringLiteral("infoIconOnHover"), kIconSize, qApp->devicePixelRatio());
    return image;
}

// The tracking area is in the widget's own coordinates and doesn't follow later resizes; the
// default frame leaves it empty, so hover never starts.
InfoIconImageView::InfoIconImageView(const QRect& frame, QWidget* parent)
    : QLabel(parent), m_trackingArea(QPoint(0, 0), frame.size()) {
    if (!frame.isNull()) {
        setGeometry(frame);
    }
    // Without tracking, move events arrive only while a mouse button is held.
    setMouseTracking(true);
    setAlignment(Qt::AlignCenter);
    setPixmap(normalImage());
}

void InfoIconImageView::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    setHover(m_trackingArea.contains(event->pos()));
}

void InfoIconImageView::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    setHover(false);
}

void InfoIconImageView::setHover(bool hover) {
    if (hover == m_hover) {
        return;
    }
    m_hover = hover;
    setPixmap(hover ? hoverImage() : normalImage());
}

}  // namespace uikit
