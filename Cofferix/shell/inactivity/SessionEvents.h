#pragma once

#include <QObject>

#include "foundation/ServiceName.h"

namespace cofferix {

// What the desktop session tells the application: sleep, wake, screen lock and shutdown. Signals
// are emitted on the GUI thread.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SessionEvents() override = default;

    // Starts following the session; before it, no signal is emitted. Once is enough.
    virtual void startListening() = 0;
    // Asks the system to wait for us before it sleeps, until releaseSleepDelay() (or the system's
    // own limit). Holding one already: nothing more. Without a system that delays: nothing.
    virtual void holdSleepDelay() = 0;
    virtual void releaseSleepDelay() = 0;
    virtual bool holdsSleepDelay() const = 0;
    // The same for shutting down: the system waits until releaseShutdownDelay().
    virtual void holdShutdownDelay() {}
    virtual void releaseShutdownDelay() {}

signals:
    void aboutToSleep();
    void woke();
    void screenLocked();
    void aboutToShutDown();
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, SessionEvents);
