/*
 * Draws an image and two thin lines behind the items of a window's top toolbar. attach picks the
 * toolbar and creates the view as its child. An event filter on the toolbar then keeps the view at
 * full size and lowest in the stacking order, while paintEvent draws from the pixmap loaded at
 * construction.
 */
#include "uikit/decor/ToolbarBackgroundView.h"

#include <QEvent>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QToolBar>
#include <algorithm>

#include "uikit/support/KitImages.h"

namespace uikit {

ToolbarBackgroundView* ToolbarBackgroundView::attach(QMainWindow* window,
                                                     const QString& imageName) {
    if (!window) {
        return nullptr;
    }
    for (QToolBar* toolbar :
         window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Toolbars docked at another side are passed over, so a window that has only those gets
        // null too.
        if (window->toolBarArea(toolbar) == Qt::TopToolBarArea) {
            return new ToolbarBackgroundView(toolbar, imageName);
        }
    }
    return nullptr;
}

ToolbarBackgroundView::ToolbarBackgroundView(QToolBar* toolbar, const QString& imageName)
    : QWidget(toolbar), m_toolbar(toolbar) {
    setObjectName(QStringLiteral("toolbarBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (KitImages::contains(imageName)) {
        m_backgroundImage = KitImages::pixmap(imageName, QSize(64, 52), devicePixelRatioF());
    }
    // The filter reports later resizes only, so the present size is taken here.
    setGeometry(toolbar->rect());
    // Behind every item the toolbar holds now or gets later.
    lower();
    toolbar->installEventFilter(this);
    show();
}

bool ToolbarBackgroundView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_toolbar) {
        if (event->type() == QEvent::Resize) {
            setGeometry(m_toolbar->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            lower();
        }
    }
    // The toolbar's events are only observed: the base filter returns false, so the toolbar still
    // handles them.
    return QWidget::eventFilter(watched, event);
}

void ToolbarBackgroundView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!m_backgroundImage.isNull()) {
        painter.setOpacity(kBackgroundOpacity);
        painter.drawPixmap(event->rect(), m_backgroundImage);
        painter.setOpacity(1);
    }
    // Half a point, but never thinner than a device pixel, so each line stays one row.
    const qreal line = std::max(kSeparatorHeight, 1 / devicePixelRatioF());
    // At height 52 and ratio 2 the dark line covers 51.5 to 52 and the light one 50.5 to 51.
    const qreal bottom = height();
    painter.fillRect(QRectF(0, bottom - line, width(), line), QColor(0, 0, 0, qRound(0.65 * 255)));
    painter.fillRect(QRectF(0, bottom - 1 - line, width(), line),
                     QColor(255, 255, 255, qRound(0.1 * 255)));
}

}  // namespace uikit
