#include "identity/resets/ResetWindowPresentation.h"

#include <QWidget>

#include "uikit/windows/CentredWindows.h"
#include "uikit/windows/WindowClosableWithESC.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace cofferix {

void ResetWindowPresentation::configure(uikit::WindowClosableWithESC& window) {
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.resize(contentSize);
    window.setMinimumSize(minimumSize);
    window.setCloseWithEscEnabled(false);
    window.setPalette(uikit::WindowWithoutToolbar::darkPalette());
}

void ResetWindowPresentation::present(QWidget& window) {
    // A fresh window has no native window yet; made here, it is placed before it first shows.
    (void)window.winId();
    uikit::showCentredOnMainWindow(window);
}

}  // namespace cofferix
