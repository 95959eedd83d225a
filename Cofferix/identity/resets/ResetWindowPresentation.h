#pragma once

#include <QSize>

class QWidget;

namespace uikit {
class WindowClosableWithESC;
}

namespace cofferix {

// What the two reset windows share: 1200 × 800 with a minimum of 840 × 540, Escape closing
// nothing, the kit's dark look; the window manager's own title bar stays.
struct ResetWindowPresentation {
    static constexpr QSize contentSize{1200, 800};
    static constexpr QSize minimumSize{840, 540};

    static void configure(uikit::WindowClosableWithESC& window);
    // Centred over the active main window, else on the screen; shown, raised and activated
    // (uikit::showCentredOnMainWindow).
    static void present(QWidget& window);
};

}  // namespace cofferix
