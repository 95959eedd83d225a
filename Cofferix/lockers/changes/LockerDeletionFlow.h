#pragma once

#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"
#include "lockers/records/LockerType.h"

namespace cofferix {

class Locker;
class UserLockersHandler;

// An event about one locker: its action in the locker type's category, no label, value 0.
TrackableEvent lockerEvent(EventAction action, LockerType type);

// What the list's menu does once a locker's folder is gone: the success event, then the list
// drops the locker (and presents another when it was the presented one).
std::function<void(Locker&)> removeDeletedLockerFromList(
    std::weak_ptr<UserLockersHandler> list, std::function<void(const TrackableEvent&)> track);

}  // namespace cofferix
