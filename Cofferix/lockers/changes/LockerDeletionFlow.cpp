/*
 * Builds the analytics event for a locker and the callback that follows a deletion, which reports
 * the success before it touches the list.
 */
#include "lockers/changes/LockerDeletionFlow.h"

#include "lockers/list/UserLockersHandler.h"

namespace cofferix {

TrackableEvent lockerEvent(EventAction action, LockerType type) {
    // Any type other than cloud falls into the general file category.
    return TrackableEvent{.category = type == LockerType::cloud ? EventCategory::cloudFileManagement
                                                                : EventCategory::fileManagement,
                          .action = action,
                          .label = QString(),
                          .value = 0};
}

std::function<void(Locker&)> removeDeletedLockerFromList(
    std::weak_ptr<UserLockersHandler> list, std::function<void(const TrackableEvent&)> track) {
    // The weak handle keeps this callback from prolonging the list's life. When the list is gone,
    // the event is still tracked and only the removal is skipped.
    return [list = std::move(list), track = std::move(track)](Locker& locker) {
        if (track) {
            track(lockerEvent(EventAction::deleteLockerSuccess, locker.type()));
        }
        if (const auto handler = list.lock()) {
            handler->removeLocker(locker.containerURL());
        }
    };
}

}  // namespace cofferix
