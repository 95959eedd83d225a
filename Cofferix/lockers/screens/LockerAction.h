#pragma once

#include <array>
#include <optional>

namespace cofferix {

// The kinds of action on a locker; the locker menu asks which of them the migration permissions
// allow for a locker in an older format.
enum class LockerAction { browse = 0, modify = 1, remove = 2, rename = 3, create = 4 };

// Every case, in raw-value order.
inline constexpr std::array<LockerAction, 5> allLockerActions = {
    LockerAction::browse, LockerAction::modify, LockerAction::remove, LockerAction::rename,
    LockerAction::create};

// The case of a raw value; none outside 0 to 4.
constexpr std::optional<LockerAction> lockerActionFromRawValue(int rawValue) {
    for (const LockerAction action : allLockerActions) {
        if (static_cast<int>(action) == rawValue) {
            return action;
        }
    }
    return std::nullopt;
}

}  // namespace cofferix
