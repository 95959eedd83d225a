#pragma once

#include <QString>
#include <optional>

namespace cofferix {

// A locker's mount state.
enum class LockerState { unmounted, mounting, mounted, unmounting };

QString rawValue(LockerState state);
std::optional<LockerState> lockerStateFromRaw(const QString& raw);

}  // namespace cofferix
