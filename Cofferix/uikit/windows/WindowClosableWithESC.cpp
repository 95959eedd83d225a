#include "uikit/windows/WindowClosableWithESC.h"

#include <QKeyEvent>

namespace uikit {

WindowClosableWithESC::WindowClosableWithESC(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {}

void WindowClosableWithESC::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_closeWithEscEnabled) {
        event->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace uikit
