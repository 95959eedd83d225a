#include "cloudsync/screens/WindowsClosing.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace cofferix {

void closeAllWindowsExceptMain() {
    // Held weakly: closing one window may take another with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        windows.append(widget);
    }
    for (const QPointer<QWidget>& widget : windows) {
        // By class name: the main window lives above this area.
        if (widget && !widget->inherits("cofferix::MainWindow") && widget->isVisible() &&
            !widget->property(kOutlivesMainWindow).toBool()) {
            widget->close();
        }
    }
}

}  // namespace cofferix
