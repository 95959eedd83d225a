#pragma once

#include "foundation/ServiceName.h"

namespace cofferix {

class AppLockingProcessDelegate;

// Locks the application when the screen locks. GUI thread.
class OSSystemServiceProtocol {
public:
    virtual ~OSSystemServiceProtocol() = default;
    // Held without ownership; the delegate clears it before it goes.
    virtual void setAppLockingDelegate(AppLockingProcessDelegate* delegate) = 0;
    // Starts reacting to the screen lock; again later: still one reaction per lock.
    virtual void startObserving() = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, OSSystemServiceProtocol);
