#pragma once

#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The cloud locker list's reconciliation, owned by the sync orchestration.
class CloudLockersListReconcilerPort {
public:
    virtual ~CloudLockersListReconcilerPort() = default;
    // Emits once when one reconcile has finished; never completes.
    virtual rx::Observable<rx::Unit> reconcileObservable() = 0;
};

// Until the orchestration registers its reconciler: emits at once, and says so in the log.
class UnregisteredCloudLockersListReconciler final : public CloudLockersListReconcilerPort {
public:
    explicit UnregisteredCloudLockersListReconciler(vexo::Logger& logger) : m_logger(logger) {}
    rx::Observable<rx::Unit> reconcileObservable() override;

private:
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CloudLockersListReconcilerPort);
