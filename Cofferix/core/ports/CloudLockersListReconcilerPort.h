#pragma once

#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

// The cloud locker list's reconciliation, owned by the sync orchestration.
class CloudLockersListReconcilerPort {
public:
    virtual ~CloudLockersListReconcilerPort() = default;
    // Emits once when one reconcile has finished; never completes.
    virtual rx::Observable<rx::Unit> reconcileObservable() = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CloudLockersListReconcilerPort);
