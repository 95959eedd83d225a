#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "cloudsync/disk/CloudLocker.h"
#include "common/analytics/TrackableEvent.h"
#include "cxinterface/CXSecretBytes.h"
#include "lockers/records/ConfigVersion.h"

namespace cofferix {

class LocallyStoredLockersRetrieverService;

// Reports how many stored lockers there are of each configuration version: once per process and
// once after each sign-in. Made with make_shared; any thread.
class CloudLockersListReconcilerAnalytics final
    : public std::enable_shared_from_this<CloudLockersListReconcilerAnalytics> {
public:
    CloudLockersListReconcilerAnalytics(
        std::shared_ptr<LocallyStoredLockersRetrieverService> lockersRetrieverFromDir,
        std::function<void(const TrackableEvent&)> track);

    // Set at construction and by the sign-out; cleared after a report.
    std::atomic<bool> shouldSendEvents{true};

    // Reads the stored lockers on the global background queue and reports them on the main
    // queue; a failed read reports nothing and keeps the flag for the next pass.
    void reportStoredLockers(const CXSecretBytes& secretKey);
    // One event "cloudFileManagement"/"loadLockers" per version, its label "v1", "v2" or "v3",
    // its value the number of lockers of that version (0 included).
    void sendConfigVersionEvents(const std::vector<ConfigVersion>& versions,
                                 const std::vector<CloudLocker>& lockers) const;

private:
    std::shared_ptr<LocallyStoredLockersRetrieverService> m_lockersRetrieverFromDir;
    std::function<void(const TrackableEvent&)> m_track;
};

}  // namespace cofferix
