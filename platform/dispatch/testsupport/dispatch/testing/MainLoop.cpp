/*
 * Drives the Qt event loop from a test until a condition holds or time runs out, and swaps the
 * main queue's clock for a scope.
 */
#include "dispatch/testing/MainLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "dispatch/MainQueue.h"

namespace dispatch::testing {

bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    QDeadlineTimer deadline(bound.count());
    // Keeps the blocking wait short when `done` turns true on another thread without an event.
    QTimer tick;
    tick.start(5);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero bound.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void drainMainQueue() {
    // Shared with the task, which may run after this function has given up waiting.
    auto ran = std::make_shared<bool>(false);
    main().post([ran] { *ran = true; });
    (void)runMainUntil([&] { return *ran; });
}

MainClockScope::MainClockScope(Clock& clock) {
    main().useClock(clock);
}

MainClockScope::~MainClockScope() {
    main().useClock(steadyClock());
}

}  // namespace dispatch::testing
