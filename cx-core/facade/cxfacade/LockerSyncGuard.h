#pragma once

#include <mutex>
#include <set>

#include "cxuuid/Uuid.h"

namespace cxcore {

// The lockers whose journal an operation of the facade is writing right now: the syncs, the
// revert and the pin-state change. At most one per locker at a time; a second one is refused at
// once instead of waiting, so a locker's journal never has two writers and a caller is never
// blocked behind a long sync. Safe to use from any thread.
class LockerSyncGuard {
public:
    // Marks the locker busy for as long as it lives.
    class Hold {
    public:
        Hold(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

    private:
        friend class LockerSyncGuard;
        Hold(LockerSyncGuard& guard, const cxuuid::LockerID& lockerId) noexcept;

        LockerSyncGuard* m_guard;
        cxuuid::LockerID m_lockerId;
    };

    // Throws CxCoreException SyncAlreadyRunning (4008) while another Hold of the locker lives.
    [[nodiscard]] Hold hold(const cxuuid::LockerID& lockerId);

private:
    void release(const cxuuid::LockerID& lockerId) noexcept;

    std::mutex m_mutex;
    std::set<cxuuid::LockerID> m_running;
};

}  // namespace cxcore
