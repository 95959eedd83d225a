#include "shell/MainWindowAccessProvider.h"

#include <QApplication>

#include "shell/MainWindow.h"

namespace cofferix {

MainWindow* MainWindowAccessProvider::keyMainWindow() const {
    auto* window = qobject_cast<MainWindow*>(QApplication::activeWindow());
    return window && !window->isBeingDestroyed() ? window : nullptr;
}

MainWindow* MainWindowAccessProvider::firstMainWindow() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<MainWindow*>(widget);
        if (window && !window->isBeingDestroyed()) {
            return window;
        }
    }
    return nullptr;
}

std::optional<QSize> firstMainWindowSize(const MainWindowAccessProviderProtocol& windows) {
    if (const MainWindow* window = windows.firstMainWindow()) {
        return window->size();
    }
    return std::nullopt;
}

}  // namespace cofferix
