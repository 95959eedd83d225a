/*
 * Counts the stored lockers by configuration version and hands the counts to the tracking
 * callback. A report crosses two queues: the read runs on a global background queue, then the
 * events go out on the main queue. The flag is cleared between the two, once the read has
 * succeeded.
 */
#include "cloudsync/reconcile/CloudLockersListReconcilerAnalytics.h"

#include <algorithm>

#include "cloudsync/disk/LocallyStoredLockersRetrieverService.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"

namespace cofferix {

namespace {

QString versionLabel(ConfigVersion version) {
    switch (version) {
        case ConfigVersion::v1:
            return QStringLiteral("v1");
        case ConfigVersion::v2:
            return QStringLiteral("v2");
        case ConfigVersion::v3:
            break;
    }
    return QStringLiteral("v3");
}

}  // namespace

CloudLockersListReconcilerAnalytics::CloudLockersListReconcilerAnalytics(
    std::shared_ptr<LocallyStoredLockersRetrieverService> lockersRetrieverFromDir,
    std::function<void(const TrackableEvent&)> track)
    : m_lockersRetrieverFromDir(std::move(lockersRetrieverFromDir)), m_track(std::move(track)) {}

void CloudLockersListReconcilerAnalytics::reportStoredLockers(const CXSecretBytes& secretKey) {
    // The job holds the object weakly, so if it is destroyed before the job starts, nothing is
    // reported. The key is captured by value because the caller's reference may be gone by then.
    dispatch::globalQueue(dispatch::QoS::Background).async([weak = weak_from_this(), secretKey] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const auto result = self->m_lockersRetrieverFromDir->storedLockers(secretKey);
        const auto* lockers = std::get_if<std::vector<CloudLocker>>(&result);
        if (!lockers) {
            return;
        }
        self->shouldSendEvents = false;
        // The tracker is the GUI thread's.
        dispatch::main().async([self, lockers = *lockers] {
            // This job has its own copy of the list, since `result` ends with the background job.
            self->sendConfigVersionEvents({kAllConfigVersions.begin(), kAllConfigVersions.end()},
                                          lockers);
        });
    });
}

void CloudLockersListReconcilerAnalytics::sendConfigVersionEvents(
    const std::vector<ConfigVersion>& versions, const std::vector<CloudLocker>& lockers) const {
    for (const ConfigVersion version : versions) {
        const std::string text(api::rawText(version));
        // Versions match by exact raw text. Two v3 lockers and one v1 give v1 = 1, v2 = 0, v3 = 2.
        const auto count = std::ranges::count_if(
            lockers, [&](const CloudLocker& locker) { return locker.version == text; });
        m_track({EventCategory::cloudFileManagement, EventAction::loadLockers,
                 versionLabel(version), static_cast<int64_t>(count)});
    }
}

}  // namespace cofferix
