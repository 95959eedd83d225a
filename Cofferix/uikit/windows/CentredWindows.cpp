#include "uikit/windows/CentredWindows.h"

#include <QApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace uikit {

namespace {

bool isLiveMainWindow(const QWidget& window) {
    return window.inherits(kMainWindowClassName) && !window.property("beingDestroyed").toBool();
}

}  // namespace

void showCentredOnMainWindow(QWidget& window) {
    if (window.windowHandle()) {
        QWidget* active = QApplication::activeWindow();
        QRect area;
        if (active && active != &window && isLiveMainWindow(*active)) {
            area = active->frameGeometry();
        } else if (QScreen* screen = window.screen()) {
            area = screen->availableGeometry();
        }
        if (area.isValid()) {
            const QRect own = window.frameGeometry();
            window.move(area.x() + area.width() / 2 - own.width() / 2,
                        area.y() + area.height() / 2 - own.height() / 2);
        }
    }
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace uikit
