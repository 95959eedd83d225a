/*
 * Calls a callback when user input reaches a widget of one window. It sits as an event filter on
 * the application object, so it sees events before their receivers do, and it lets them all
 * through.
 */
#include "shell/UserActivityFilter.h"

#include <QCoreApplication>
#include <QWidget>

namespace cofferix {

UserActivityFilter::UserActivityFilter(QWidget* window, std::function<void()> onActivity)
    : QObject(window), m_window(window), m_onActivity(std::move(onActivity)) {
    QCoreApplication::instance()->installEventFilter(this);
}

UserActivityFilter::~UserActivityFilter() {
    // The application object can be gone before the window that owns this filter.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool UserActivityFilter::countsAsUserActivity(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

bool UserActivityFilter::eventFilter(QObject* watched, QEvent* event) {
    // The cheap type test comes first, as most events fail it. The cast relies on isWidgetType,
    // and a dialog is a window of its own, so input there does not count.
    if (countsAsUserActivity(event->type()) && watched->isWidgetType() && m_window &&
        static_cast<QWidget*>(watched)->window() == m_window) {
        m_onActivity();
    }
    return false;
}

}  // namespace cofferix
