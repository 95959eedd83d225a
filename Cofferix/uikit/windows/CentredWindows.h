#pragma once

class QWidget;

namespace uikit {

// The class name of the application's main window: its own target lies above the kit, so the
// kit and the areas below the shell tell it by name.
inline constexpr const char* kMainWindowClassName = "cofferix::MainWindow";

// Moves `window` so that its centre lies on the centre of the active main window (of that class,
// not being destroyed), or, when the active window is not a main window, on the centre of its own
// screen; then shows, raises and activates it. A window whose native window is not created yet is
// shown where it is. Main thread only.
void showCentredOnMainWindow(QWidget& window);

}  // namespace uikit
