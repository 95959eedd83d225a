#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace uikit::testing {

// A pointer move delivered straight to the widget (the offscreen platform moves no real pointer),
// with `buttons` held.
inline void movePointer(QWidget& widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

}  // namespace uikit::testing
