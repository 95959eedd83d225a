#pragma once

#include <atomic>

#include "core/ports/CloudLockersListReconcilerPort.h"

namespace coretest {

// Emits once per reconcile and never completes, as the real reconciler does; counts them.
class CountingReconciler final : public cofferix::CloudLockersListReconcilerPort {
public:
    rx::Observable<rx::Unit> reconcileObservable() override {
        return rx::Observable<rx::Unit>::create([this](rx::Observer<rx::Unit> observer) {
            ++m_reconciles;
            observer.onNext(rx::Unit{});
        });
    }
    std::atomic<int> m_reconciles = 0;
};

}  // namespace coretest
