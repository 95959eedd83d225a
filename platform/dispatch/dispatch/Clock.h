#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace dispatch {

using Task = std::function<void()>;
using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

class ClockClient;

// Where a queue's delayed calls and timers take their time from. Thread-safe.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;

    // False for a clock that only moves when told to: its queues then do not wait for due times
    // themselves; the clock runs what is due through the clients attached to it.
    virtual bool movesByItself() const { return true; }
    // A queue registers for as long as it exists; the clock must outlive its queues.
    virtual void attach(ClockClient&) {}
    virtual void detach(ClockClient&) {}
};

// The steady clock; lives for the whole run.
Clock& steadyClock();

// The side of a queue that a clock which does not move by itself drives.
class ClockClient {
public:
    virtual ~ClockClient() = default;
    // The earliest due time of the queue's delayed tasks, or none.
    virtual std::optional<TimePoint> nextDue() const = 0;
    // Runs every task due by the clock's now on the queue's own thread, returning when they have
    // run (inline when called on that thread).
    virtual void runDue() = 0;
};

}  // namespace dispatch
