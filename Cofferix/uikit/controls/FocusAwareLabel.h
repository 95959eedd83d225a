#pragma once

#include <functional>

#include "uikit/controls/LockerLabel.h"

namespace uikit {

// A label that reports when it takes the focus and selects its whole text on a click (the
// recovery key of the recovery-key screens).
class FocusAwareLabel : public LockerLabel {
    Q_OBJECT
public:
    explicit FocusAwareLabel(QWidget* parent = nullptr);

    std::function<void()> onBecameFirstResponder;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace uikit
