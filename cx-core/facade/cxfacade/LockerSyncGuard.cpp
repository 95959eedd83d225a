/*
 * Keeps busy lockers in a set under one mutex: hold() inserts an id, and the returned Hold erases
 * it through release() when destroyed. The guard must outlive its Holds, which point to it.
 */
#include "cxfacade/LockerSyncGuard.h"

#include <fmt/format.h>

#include "cxexception/CxCoreException.h"

namespace cxcore {

LockerSyncGuard::Hold::Hold(LockerSyncGuard& guard, const cxuuid::LockerID& lockerId) noexcept
    : m_guard(&guard), m_lockerId(lockerId) {}

LockerSyncGuard::Hold::Hold(Hold&& other) noexcept
    : m_guard(other.m_guard), m_lockerId(other.m_lockerId) {
    // An emptied source releases nothing, so the locker is freed once.
    other.m_guard = nullptr;
}

LockerSyncGuard::Hold::~Hold() {
    if (m_guard) {
        m_guard->release(m_lockerId);
    }
}

LockerSyncGuard::Hold LockerSyncGuard::hold(const cxuuid::LockerID& lockerId) {
    const std::lock_guard lock(m_mutex);
    // insert tests and claims the id in one step.
    if (!m_running.insert(lockerId).second) {
        throw CxCoreException(
            CxCoreException::SyncAlreadyRunning,
            fmt::format("Sync of locker '{}' is already running", lockerId.toString()));
    }
    return Hold(*this, lockerId);
}

void LockerSyncGuard::release(const cxuuid::LockerID& lockerId) noexcept {
    const std::lock_guard lock(m_mutex);
    m_running.erase(lockerId);
}

}  // namespace cxcore
