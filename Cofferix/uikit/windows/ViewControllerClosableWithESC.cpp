#include "uikit/windows/ViewControllerClosableWithESC.h"

#include <QKeyEvent>

namespace uikit {

ViewControllerClosableWithESC::ViewControllerClosableWithESC(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {}

void ViewControllerClosableWithESC::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        dismiss();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace uikit
