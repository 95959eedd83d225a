#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/CXCoreSyncResult.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class Locker;

// The cloud lockers' sync starter as the lockers' flows ask it for a sync. Main thread.
class LockerSyncRequesting {
public:
    virtual ~LockerSyncRequesting() = default;
    // Queues a sync of `locker`, replacing a waiting one of the same locker; `filesToRevert` go
    // back to the cloud state first; `priority` puts it at the front of the waiting list.
    virtual void requestLockerSync(const std::shared_ptr<Locker>& locker, bool showPendingStatus,
                                   std::vector<CXCoreSyncFileResult> filesToRevert, bool priority,
                                   std::function<void()> completion) = 0;
};

// While the sync starter is not there: each request is logged and dropped.
class NoLockerSyncRequests final : public LockerSyncRequesting {
public:
    explicit NoLockerSyncRequests(vexo::Logger& logger) : m_logger(logger) {}
    void requestLockerSync(const std::shared_ptr<Locker>& locker, bool showPendingStatus,
                           std::vector<CXCoreSyncFileResult> filesToRevert, bool priority,
                           std::function<void()> completion) override;

private:
    vexo::Logger& m_logger;
};

}  // namespace cofferix
