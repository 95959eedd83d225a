#pragma once

#include <chrono>

namespace cxsync {

// The wall clock as the sync engine reads it; tests pass a fake one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

// The system's wall clock; lives for the whole process.
const Clock& systemClock() noexcept;

}  // namespace cxsync
