/*
 * Finds the application's main windows: keyMainWindow takes the active window unless it is
 * closing, and firstMainWindowSize works with whichever provider it is given.
 */
#include "shell/MainWindowAccessProvider.h"

#include <QApplication>

#include "lockers/screens/WindowLookups.h"
#include "shell/MainWindow.h"

namespace cofferix {

MainWindow* MainWindowAccessProvider::keyMainWindow() const {
    auto* window = qobject_cast<MainWindow*>(QApplication::activeWindow());
    return window && !window->isBeingDestroyed() ? window : nullptr;
}

MainWindow* MainWindowAccessProvider::firstMainWindow() const {
    // The qualifier selects the free function; the bare name would find this method and recurse.
    return qobject_cast<MainWindow*>(cofferix::firstMainWindow());
}

std::optional<QSize> firstMainWindowSize(const MainWindowAccessProviderProtocol& windows) {
    if (const MainWindow* window = windows.firstMainWindow()) {
        return window->size();
    }
    return std::nullopt;
}

}  // namespace cofferix
