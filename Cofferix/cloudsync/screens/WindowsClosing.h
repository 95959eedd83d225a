#pragma once

namespace cofferix {

// A window whose property of this name is true stays open when the main window closes (the
// updater's).
inline constexpr char kOutlivesMainWindow[] = "outlivesMainWindow";

// Closes every shown top-level window that is not a main window, in the application's order,
// except those marked kOutlivesMainWindow. Main queue.
void closeAllWindowsExceptMain();

}  // namespace cofferix
