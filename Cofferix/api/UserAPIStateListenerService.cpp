/*
 * Carries the missing-token notice to the registered listeners, and re-posts itself to the main
 * queue when called from another thread.
 */
#include "api/UserAPIStateListenerService.h"

#include "dispatch/MainQueue.h"

namespace cofferix {

void UserAPIStateListenerService::notifyRenewTokenMissing() {
    if (!dispatch::isMainThread()) {
        dispatch::main().async([this] { notifyRenewTokenMissing(); });
        return;
    }
    m_delegates.invoke(
        [](UserAPIStateListenerServiceDelegate& delegate) { delegate.renewTokenMissing(); });
}

}  // namespace cofferix
