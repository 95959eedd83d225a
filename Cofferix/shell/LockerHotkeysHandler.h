#pragma once

class QAction;

namespace cofferix {

// The main window's content that answers the locker hotkeys: it says which of their menu and
// toolbar items are enabled.
class LockerHotkeysHandler {
public:
    virtual ~LockerHotkeysHandler() = default;
    virtual bool validateUserInterfaceItem(const QAction* item) const = 0;
};

}  // namespace cofferix
