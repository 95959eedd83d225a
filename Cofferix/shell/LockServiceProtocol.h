#pragma once

#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

// Locks the application: unmounts the lockers and forgets the key.
class LockServiceProtocol {
public:
    virtual ~LockServiceProtocol() = default;
    // One element when the lock is done.
    virtual rx::Observable<rx::Unit> lock() = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, LockServiceProtocol);
