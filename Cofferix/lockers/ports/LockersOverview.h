#pragma once

#include <optional>
#include <string>

namespace cofferix {

enum class LockerState;

// What a locker asks of the user's locker list. Main thread.
class LockersOverview {
public:
    virtual ~LockersOverview() = default;
    // Whether any of the user's lockers is in `state`.
    virtual bool anyLockerIn(LockerState state) const = 0;
    // The presented locker's uuid, lower-cased; none without one.
    virtual std::optional<std::string> presentedLockerUuid() const = 0;
};

}  // namespace cofferix
