#include "analytics/ShareAnalyticsService.h"

#include "analytics/Tracker.h"

namespace cofferix {

std::shared_ptr<ShareAnalyticsService> ShareAnalyticsService::create(
    rx::Observable<rx::Unit> unlockLockerActions) {
    std::shared_ptr<ShareAnalyticsService> service(new ShareAnalyticsService());
    std::weak_ptr<ShareAnalyticsService> weak = service;
    service->m_disposeBag.insert(unlockLockerActions.subscribe([weak](const rx::Unit&) {
        if (auto self = weak.lock()) {
            self->m_didSendLoadSharedLockers = false;
        }
    }));
    return service;
}

void ShareAnalyticsService::trackLoadSharedLockers(std::int64_t count) {
    if (m_didSendLoadSharedLockers) {
        return;
    }
    m_didSendLoadSharedLockers = true;
    Tracker::trackEvent(TrackableEvent{EventCategory::lockerShare, EventAction::loadSharedLockers,
                                       QString(), count, std::nullopt, std::nullopt, std::nullopt});
}

}  // namespace cofferix
