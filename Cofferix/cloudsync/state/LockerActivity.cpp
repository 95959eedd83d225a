/*
 * Maps stored numbers to locker activities and activities to their log names.
 */
#include "cloudsync/state/LockerActivity.h"

namespace cofferix {

std::optional<LockerActivity> lockerActivityFromRawValue(int rawValue) {
    // Compares instead of casting, so 3 or -1 gives none; an activity missing from the array would
    // be refused too.
    for (LockerActivity activity : kAllLockerActivities) {
        if (int(activity) == rawValue) {
            return activity;
        }
    }
    return std::nullopt;
}

std::string_view lockerActivityName(LockerActivity activity) {
    switch (activity) {
        case LockerActivity::idle:
            return "idle";
        case LockerActivity::syncing:
            return "syncing";
        case LockerActivity::migrating:
            return "migrating";
    }
    // Reached only by a value that matches no case, such as one cast from an unknown number.
    return "idle";
}

}  // namespace cofferix
