#pragma once

#include <memory>
#include <vector>

#include "lockers/ports/LockerSyncRunning.h"

namespace cofferix::actionstest {

// Every sync request in order.
class RecordingSyncRequests final : public CloudLockerSyncRequesting {
public:
    struct Request {
        std::shared_ptr<Locker> locker;
        bool showPendingStatus;
        std::size_t filesToRevert;
        bool priority;
    };
    void requestLockerSync(const std::shared_ptr<Locker>& locker, bool showPendingStatus,
                           const std::vector<CXCoreSyncFileResult>& filesToRevert,
                           bool priority) override {
        requests.push_back({locker, showPendingStatus, filesToRevert.size(), priority});
    }
    std::vector<Request> requests;
};

}  // namespace cofferix::actionstest
