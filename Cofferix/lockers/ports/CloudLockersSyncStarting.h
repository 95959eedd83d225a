#pragma once

#include <memory>

namespace vexo {
class Logger;
}

namespace cofferix {

// Starts the timers of the cloud lockers' syncs after the list was rebuilt. Main thread.
class CloudLockersSyncStarting {
public:
    virtual ~CloudLockersSyncStarting() = default;
    // (Re)starts them.
    virtual void startSyncTimers() = 0;
};

// While no cloud locker syncs: each start is logged and does nothing.
class CloudLockersNotSyncing final : public CloudLockersSyncStarting {
public:
    explicit CloudLockersNotSyncing(vexo::Logger& logger) : m_logger(logger) {}
    void startSyncTimers() override;

private:
    vexo::Logger& m_logger;
};

}  // namespace cofferix
