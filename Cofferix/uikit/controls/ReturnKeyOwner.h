#pragma once

class QWidget;

namespace uikit {

class LockerButton;

// Return and Enter have one owner per window, as a default button does: of the window's
// visible, enabled LockerButtons whose style handles Return, the one configured last. In a dialog
// the owner is the dialog's default button; in any other window it alone carries the window's
// Return and Enter shortcuts. Two buttons never claim the key at once, so it is never ambiguous.
class ReturnKeyOwner {
public:
    // The button that owns Return in `window` now, or null.
    static LockerButton* of(QWidget* window);
    // Hands the key to the current owner of `window`; LockerButton calls it whenever a button's
    // style, visibility, enabled state or window changes.
    static void elect(QWidget* window);
    // Return or Enter pressed in `window`: the current owner is clicked.
    static void press(QWidget* window);
};

}  // namespace uikit
