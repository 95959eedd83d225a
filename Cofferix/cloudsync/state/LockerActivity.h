#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace cofferix {

// What a locker is busy with; the raw values are the stored ones.
enum class LockerActivity { idle = 0, syncing = 1, migrating = 2 };

inline constexpr std::array<LockerActivity, 3> kAllLockerActivities = {
    LockerActivity::idle, LockerActivity::syncing, LockerActivity::migrating};

// None for a raw value outside 0...2.
std::optional<LockerActivity> lockerActivityFromRawValue(int rawValue);
// The case's name, as the log lines write it.
std::string_view lockerActivityName(LockerActivity activity);

}  // namespace cofferix
