#pragma once

#include <atomic>

#include "foundation/ServiceName.h"

namespace cofferix {

class AppLockingProcessDelegate;

// The autolock countdown and the activity flag it consumes.
class InactivityServiceProtocol {
public:
    virtual ~InactivityServiceProtocol() = default;

    // Set to true from any thread (window input, file reads); the service's own timer reads and
    // clears it. Lives as long as the service.
    virtual std::atomic<bool>& inputOutputOperationPerformed() = 0;
    // GUI thread:
    virtual void startAutolockTimer() = 0;
    virtual void restartAutolockTimer() = 0;
    // Invalidates and drops the countdown (at logout).
    virtual void clearAutolockTimer() = 0;
    // Held without ownership; the delegate clears it before it goes.
    virtual void setAppLockingDelegate(AppLockingProcessDelegate* delegate) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, InactivityServiceProtocol);
