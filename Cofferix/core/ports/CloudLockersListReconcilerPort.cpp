/*
 * Stands in for the reconciler while none is registered: each subscription logs the fact and gets
 * one value at once, so waiting callers can go on.
 */
#include "core/ports/CloudLockersListReconcilerPort.h"

#include "VexoLogger/Logger.h"

namespace cofferix {

rx::Observable<rx::Unit> UnregisteredCloudLockersListReconciler::reconcileObservable() {
    // The stream captures a bare pointer to the member, so this object must outlive its
    // subscriptions.
    vexo::Logger* logger = &m_logger;
    return rx::Observable<rx::Unit>::create([logger](rx::Observer<rx::Unit> observer) {
        logger->info("No cloud lockers list reconciler is registered; nothing to reconcile");
        observer.onNext(rx::Unit{});  // like the real one: no completion
    });
}

}  // namespace cofferix
