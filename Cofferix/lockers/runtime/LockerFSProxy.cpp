/*
 * Passes reads of a mounted volume on without locks: the trampoline calls the handler in a
 * process-wide slot, and readOperationPerformed raises the delegate's activity flag.
 */
#include "lockers/runtime/LockerFSProxy.h"

#include "lockers/runtime/LockerFsCalls.h"

namespace cofferix {

namespace {

std::atomic<void (*)()> s_readOperationHandler{nullptr};

}  // namespace

LockerFSProxy& LockerFSProxy::shared() {
    static LockerFSProxy proxy;
    return proxy;
}

void LockerFSProxy::setDelegate(std::atomic<bool>* activityFlag) {
    m_delegate.store(activityFlag, std::memory_order_release);
}

void LockerFSProxy::withdrawDelegate(std::atomic<bool>* activityFlag) {
    // Exchanged only on a match: if flag B has replaced flag A, a late withdrawal of A leaves B in
    // place.
    m_delegate.compare_exchange_strong(activityFlag, nullptr, std::memory_order_acq_rel);
}

void LockerFSProxy::readOperationPerformed() {
    std::atomic<bool>* flag = delegate();
    if (!flag || anyLockerSyncing()) {
        return;
    }
    flag->store(true, std::memory_order_relaxed);
}

void registerReadOperationHandler(void (*handler)()) {
    registerReadOperationHandler(handler, *LockerFsExports::shared());
}

void registerReadOperationHandler(void (*handler)(), LockerFsCalls& fs) {
    // Stored before the registration, so the first read to arrive already finds the handler.
    s_readOperationHandler.store(handler, std::memory_order_release);
    fs.registerReadCallback(&readOperationTrampoline);
}

void readOperationTrampoline() {
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
    if (void (*handler)() = s_readOperationHandler.load(std::memory_order_acquire)) {
        handler();
    }
}

}  // namespace cofferix
