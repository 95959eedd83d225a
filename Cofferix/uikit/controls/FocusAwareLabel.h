#pragma once

#include <functional>

#include "uikit/controls/LockerLabel.h"

namespace uikit {

// A label that reports when it takes the focus and, while selectable, selects its whole text
// when it takes the focus and on a click, so the system's copy takes all of it (the recovery key
// of the recovery-key screens).
class FocusAwareLabel : public LockerLabel {
    Q_OBJECT
public:
    explicit FocusAwareLabel(QWidget* parent = nullptr);

    std::function<void()> onBecameFirstResponder;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void selectAll();
};

}  // namespace uikit
