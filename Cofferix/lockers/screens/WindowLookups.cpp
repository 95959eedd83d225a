#include "lockers/screens/WindowLookups.h"

#include <QApplication>
#include <QMainWindow>

#include "VexoLogger/Bundle.h"
#include "uikit/windows/CentredWindows.h"
#include "uikit/windows/Closable.h"

namespace cofferix {

namespace {

bool isDropboxFlowWindow(QWidget* window) {
    if (dynamic_cast<DropboxFlowViewController*>(window)) {
        return true;
    }
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        return dynamic_cast<DropboxFlowViewController*>(main->centralWidget()) != nullptr;
    }
    return false;
}

}  // namespace

QWidget* firstMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Told by its class name: the main window's own target lies above this one.
        if (widget->inherits(uikit::kMainWindowClassName) &&
            !widget->property("beingDestroyed").toBool()) {
            return widget;
        }
    }
    return nullptr;
}

QWidgetList closableWindows(const QWidgetList& windows, const QWidget* except) {
    QWidgetList chosen;
    for (QWidget* window : windows) {
        if (window != except && dynamic_cast<uikit::Closable*>(window)) {
            chosen.push_back(window);
        }
    }
    return chosen;
}

void closeWindowsMatching(const QWidget* except) {
    for (QWidget* window : closableWindows(QApplication::topLevelWidgets(), except)) {
        window->close();
    }
}

void closeDropboxFlowWindows() {
    QWidgetList chosen;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (isDropboxFlowWindow(window)) {
            chosen.push_back(window);
        }
    }
    for (QWidget* window : chosen) {
        window->close();
    }
}

std::optional<QString> bundleVersionString(const vexo::Bundle& bundle) {
    if (std::optional<std::string> value = bundle.infoValue("CFBundleVersion")) {
        return QString::fromStdString(*value);
    }
    return std::nullopt;
}

}  // namespace cofferix
