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
}

void FocusAwareLabel::mousePressEvent(QMouseEvent* event) {
    LockerLabel::mousePressEvent(event);
    if (textInteractionFlags() & Qt::TextSelectableByMouse) {
        setSelection(0, text().size());
    }
}

}  // namespace uikit
