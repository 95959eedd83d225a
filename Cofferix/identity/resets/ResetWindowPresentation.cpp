#include "identity/resets/ResetWindowPresentation.h"

#include <QApplication>
#include <QScreen>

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

void ResetWindowPresentation::present(QWidget& window, QWidget* mainWindow) {
    const bool overMain = mainWindow && QApplication::activeWindow() == mainWindow;
    const QRect area = overMain ? mainWindow->frameGeometry()
                                : (window.screen() ? window.screen()->availableGeometry()
                                                   : QRect(QPoint(), window.size()));
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace cofferix
