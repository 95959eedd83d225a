#pragma once

namespace cofferix {

// The Edit menu's commands.
enum class EditCommand { selectAll, copy, paste, deleteItems };

// A main window's content that carries out the Edit commands (the browser). GUI thread.
class LockerHotkeysHandler {
public:
    virtual ~LockerHotkeysHandler() = default;
    // Whether `command` can act now (an item is selected, something is on the clipboard, ...).
    virtual bool validate(EditCommand command) const = 0;
    virtual void selectAll() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void deleteItems() = 0;
};

}  // namespace cofferix
