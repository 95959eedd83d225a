/*
 * Places the failure window relative to the active window and wires its view's retry button so
 * that the owner's retry runs first and the window closes after it.
 */
#include "lockers/screens/FuseFailureWindow.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

#include "lockers/screens/FuseFailureViewController.h"

namespace cofferix {

QRect FuseFailureWindow::frameFor(const std::optional<QRect>& keyWindowFrame, const QRect& screen) {
    // Without a key window on a 1440 by 900 screen at the origin, the 1200 by 800 frame is centred
    // at (120, 50), shifted to (-80, 250) and clamped to (0, 100). Bounding the size to the screen
    // first keeps each clamp's lower limit from exceeding its upper one.
    const QSize size =
        (keyWindowFrame ? keyWindowFrame->size() : kDefaultSize).boundedTo(screen.size());
    QRect frame(QPoint(), size);
    frame.moveCenter(screen.center());
    // Left and down: the y axis points down here.
    frame.translate(-fuseWindowOffset, fuseWindowOffset);
    frame.moveLeft(std::clamp(frame.left(), screen.left(), screen.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), screen.top(), screen.bottom() - frame.height() + 1));
    return frame;
}

FuseFailureWindow::FuseFailureWindow(QWidget* parent)
    : uikit::WindowWithoutToolbar(parent), m_viewController(new FuseFailureViewController) {
    setObjectName(QStringLiteral("fuseFailureWindow"));
    // The flow holds this window in a unique_ptr, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    std::optional<QRect> keyFrame;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QWidget* key = QApplication::activeWindow()) {
        keyFrame = key->frameGeometry();
        if (key->screen()) {
            screen = key->screen();
        }
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    setGeometry(frameFor(keyFrame, available));
    QPointer<FuseFailureWindow> self(this);
    m_viewController->onRetryMountingLocker = [self] {
        if (!self) {
            return;
        }
        if (self->onRetry) {
            self->onRetry();
        }
        // The retry may have destroyed the window, hence the second test.
        if (self) {
            self->close();
        }
    };
    configure(m_viewController);
}

}  // namespace cofferix
