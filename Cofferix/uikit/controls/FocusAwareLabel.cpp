/*
 * Selects the whole text again after each event that could move the cursor, and reports focus
 * through a callback that runs before the selection is made.
 */
#include "uikit/controls/FocusAwareLabel.h"

#include <QMouseEvent>

namespace uikit {

FocusAwareLabel::FocusAwareLabel(QWidget* parent) : LockerLabel(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

void FocusAwareLabel::focusInEvent(QFocusEvent* event) {
    if (onBecameFirstResponder) {
        onBecameFirstResponder();
    }
    LockerLabel::focusInEvent(event);
    selectAll();
}

void FocusAwareLabel::mousePressEvent(QMouseEvent* event) {
    // The base class places the cursor on a press, so selecting has to come after it.
    LockerLabel::mousePressEvent(event);
    selectAll();
}

void FocusAwareLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release of a click would place the cursor and so drop the selection.
    LockerLabel::mouseReleaseEvent(event);
    selectAll();
}

void FocusAwareLabel::selectAll() {
    // A label that is not selectable is left alone.
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) {
        setSelection(0, text().size());
    }
}

}  // namespace uikit
