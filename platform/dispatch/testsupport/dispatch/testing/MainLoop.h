#pragma once

#include <chrono>
#include <functional>

#include "dispatch/Clock.h"

// Running the main queue in tests, on the GUI thread with a QCoreApplication alive.
namespace dispatch::testing {

// Runs the event loop until `done` holds; false when it still does not after `bound` (a failed
// test instead of a hung one).
[[nodiscard]] bool runMainUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds bound = std::chrono::seconds(20));

// Runs the event loop until every task posted to the main queue before the call has run.
void drainMainQueue();

// Gives the main queue a clock for the scope, then the steady clock again.
class MainClockScope {
public:
    explicit MainClockScope(Clock& clock);
    ~MainClockScope();
    MainClockScope(const MainClockScope&) = delete;
    MainClockScope& operator=(const MainClockScope&) = delete;
};

}  // namespace dispatch::testing
