#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace cofferix {

// Where a new main window goes: 20 points inside the active window's frame, else 1200 × 800
// centred on the screen; never smaller than 840 × 540.
struct MainWindowGeometry {
    static constexpr int windowCascadingConstant = 20;
    static constexpr QSize defaultSize{1200, 800};
    static constexpr QSize minimumSize{840, 540};

    static QRect initialFrame(const std::optional<QRect>& keyWindowFrame,
                              const QRect& availableScreen);
};

}  // namespace cofferix
