#pragma once

#include <atomic>

namespace cofferix {

class LockerFsCalls;

// What a read through a mounted locker reaches: the delegate's activity flag and whether any
// of the user's lockers syncs. Both are atomics, so the file system's reading threads never
// lock, allocate or wait; the delegate (the main view model) publishes its flag while it lives
// and withdraws it before the flag goes, which makes the slot a weak reference.
class LockerFSProxy {
public:
    static LockerFSProxy& shared();

    void setDelegate(std::atomic<bool>* activityFlag);
    // Empties the slot when it still holds `activityFlag`.
    void withdrawDelegate(std::atomic<bool>* activityFlag);
    std::atomic<bool>* delegate() const { return m_delegate.load(std::memory_order_acquire); }

    // Kept by the locker list.
    void setAnyLockerSyncing(bool syncing) {
        m_anyLockerSyncing.store(syncing, std::memory_order_release);
    }
    bool anyLockerSyncing() const { return m_anyLockerSyncing.load(std::memory_order_acquire); }

    // A read counts as activity unless a locker syncs; nothing without a delegate.
    void readOperationPerformed();

private:
    std::atomic<std::atomic<bool>*> m_delegate{nullptr};
    std::atomic<bool> m_anyLockerSyncing{false};
};

// Stores `handler` in the process-wide slot (a later call replaces it) and hands
// readOperationTrampoline to the file system.
void registerReadOperationHandler(void (*handler)());
void registerReadOperationHandler(void (*handler)(), LockerFsCalls& fs);
// What the file system calls before every read: the stored handler, if any.
void readOperationTrampoline();

}  // namespace cofferix
