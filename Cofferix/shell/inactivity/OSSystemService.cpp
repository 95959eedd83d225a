/*
 * Turns the session's screenLocked signal into a lock request to the delegate, provided a user is
 * signed in at that moment.
 */
#include "shell/inactivity/OSSystemService.h"

#include "shell/inactivity/AppLockingProcessDelegate.h"
#include "shell/inactivity/SessionEvents.h"

namespace cofferix {

OSSystemService::OSSystemService(std::shared_ptr<SessionEvents> events, SignedInCheck signedIn)
    : m_events(std::move(events)), m_signedIn(std::move(signedIn)) {}

OSSystemService::~OSSystemService() {
    // The connection belongs to the shared event source, which may live on, and its lambda holds a
    // bare pointer to this service.
    QObject::disconnect(m_handler);
}

void OSSystemService::startObserving() {
    // The view model starts its services again after each sign-in: one observation only.
    QObject::disconnect(m_handler);
    m_handler = QObject::connect(m_events.get(), &SessionEvents::screenLocked, m_events.get(),
                                 [this] { screenLocked(); });
}

void OSSystemService::screenLocked() {
    if (m_appLockingDelegate && m_signedIn()) {
        m_appLockingDelegate->lockApplication({});
    }
}

}  // namespace cofferix
