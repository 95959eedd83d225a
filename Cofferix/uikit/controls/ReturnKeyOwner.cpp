/*
 * Chooses one button per window for Return by scanning the window's buttons afresh on each call,
 * with no state kept here. Electing passes the result to every button, so an earlier owner loses
 * the key in the same pass; pressing looks the owner up again and clicks it.
 */
#include "uikit/controls/ReturnKeyOwner.h"

#include <QDialog>
#include <algorithm>

#include "uikit/controls/LockerButton.h"

namespace uikit {

namespace {

// The buttons of `window` itself; a dialog inside it is a window of its own.
QList<LockerButton*> buttonsOf(QWidget* window) {
    // The search covers all descendants, so buttons of nested dialogs turn up too and must be
    // filtered out.
    QList<LockerButton*> buttons = window->findChildren<LockerButton*>();
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [window](LockerButton* b) { return b->window() != window; }),
                  buttons.end());
    return buttons;
}

}  // namespace

LockerButton* ReturnKeyOwner::of(QWidget* window) {
    if (!window) {
        return nullptr;
    }
    LockerButton* owner = nullptr;
    for (LockerButton* button : buttonsOf(window)) {
        // Visibility is judged relative to the window, so buttons count even while the window
        // itself is not shown yet.
        if (!button->handlesReturnKey() || !button->isVisibleTo(window) || !button->isEnabled()) {
            continue;
        }
        // With stamps 3, 7 and 5 and the 7 disabled, 5 wins.
        if (!owner || button->returnKeyStamp() > owner->returnKeyStamp()) {
            owner = button;
        }
    }
    return owner;
}

void ReturnKeyOwner::elect(QWidget* window) {
    if (!window) {
        return;
    }
    LockerButton* owner = of(window);
    const bool dialog = qobject_cast<QDialog*>(window) != nullptr;
    for (LockerButton* button : buttonsOf(window)) {
        const bool owns = button == owner;
        // A dialog presses its default button on Return itself.
        button->setOwnsReturnShortcut(owns && !dialog);
        if (button->isDefault() != (owns && dialog)) {
            button->setDefault(owns && dialog);
        }
    }
}

void ReturnKeyOwner::press(QWidget* window) {
    if (LockerButton* owner = of(window)) {
        owner->click();
    }
}

}  // namespace uikit
