/*
 * Funnels two Qt sources, the application's state and a watched window's WindowActivate event,
 * into one signal. A single return to the program may pass through both, so a receiver that must
 * act once drops its own connection.
 */
#include "plans/ApplicationActivation.h"

#include <QEvent>
#include <QGuiApplication>

namespace cofferix {

ApplicationActivation::ApplicationActivation(QObject* parent) : QObject(parent) {
    // Looked up only here: an instance made before the QGuiApplication exists never follows its
    // state.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        notifyDidBecomeActive();
                    }
                });
    }
}

ApplicationActivation& ApplicationActivation::shared() {
    // Never deleted, so no destructor runs at exit.
    static ApplicationActivation* const instance = new ApplicationActivation;
    return *instance;
}

void ApplicationActivation::observe(QObject* window) {
    window->installEventFilter(this);
}

void ApplicationActivation::notifyDidBecomeActive() {
    emit didBecomeActive();
}

bool ApplicationActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        notifyDidBecomeActive();
    }
    // The base returns false, so the window still gets the event.
    return QObject::eventFilter(watched, event);
}

}  // namespace cofferix
