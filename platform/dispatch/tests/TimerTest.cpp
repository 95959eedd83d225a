/*
 * Checks Timer on the main queue and on serial queues. Most cases replace real time with a
 * FakeClock, so ticks happen inside advance() and exact counts can be expected right after it. The
 * last test uses real microsecond ticks to race stop() against the queue's thread. Locals are
 * declared in the order clock, scope or queue, then timer, so that each is destroyed before what
 * it depends on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/Timer.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"

namespace {

using namespace std::chrono_literals;
using dispatch::Timer;

struct TimerCase {
    std::string name;
    Timer::Mode mode;
    // Drives the timer (started at 1 s on the main queue) and the clock; the tick counts.
    std::function<void(Timer&, dispatch::testing::FakeClock&, int& ticks)> drive;
    // Total expected once drive has returned, including ticks it already checked itself.
    int ticks;
};

class TimerTest : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerTest, TicksUnderTheFakeClock) {
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope(clock);
    int ticks = 0;
    std::function<void()> onTick;
    Timer timer(dispatch::main(), GetParam().mode, [&] {
        ++ticks;
        if (onTick) {
            onTick();
        }
    });
    // The timer starts at fake time 0 of the case, so the times in the table count from here.
    timer.start(1s);
    GetParam().drive(timer, clock, ticks);
    EXPECT_EQ(ticks, GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimerTest,
    testing::Values(TimerCase{"OneShotTicksOnceAtItsDueTime", Timer::Mode::OneShot,
                              [](Timer&, auto& clock, int& ticks) {
                                  // 999 ms leaves the 1 s timer one step short; the next 1 ms
                                  // reaches the due time exactly, which counts as due. The final
                                  // 10 s would show a second tick.
                                  clock.advance(999ms);
                                  EXPECT_EQ(ticks, 0);
                                  clock.advance(1ms);
                                  EXPECT_EQ(ticks, 1);
                                  clock.advance(10s);
                              },
                              1},
                    TimerCase{"RepeatingTicksEachInterval", Timer::Mode::Repeating,
                              [](Timer&, auto& clock, int&) { clock.advance(3500ms); }, 3},
                    TimerCase{"StoppedBeforeItsDueTime", Timer::Mode::Repeating,
                              [](Timer& timer, auto& clock, int&) {
                                  // Stopping halfway to the first tick must cancel it, so even 10
                                  // s more gives none.
                                  clock.advance(500ms);
                                  timer.stop();
                                  clock.advance(10s);
                              },
                              0},
                    TimerCase{"RestartTimesFromTheRestart", Timer::Mode::OneShot,
                              [](Timer& timer, auto& clock, int& ticks) {
                                  // The second start() at 900 ms moves the due time from 1000 to
                                  // 1900 ms. At 1800 ms there is still no tick; the last 100 ms
                                  // brings it.
                                  clock.advance(900ms);
                                  timer.start(1s);
                                  clock.advance(900ms);
                                  EXPECT_EQ(ticks, 0);
                                  clock.advance(100ms);
                              },
                              1}),
    [](const auto& info) { return info.param.name; });

TEST(TimerTest, StopInsideItsOwnTickEndsIt) {
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope(clock);
    int ticks = 0;
    // Declared before it is filled so that the callback can capture it by reference and reach the
    // timer from within its own tick.
    std::unique_ptr<Timer> timer;
    timer = std::make_unique<Timer>(dispatch::main(), Timer::Mode::Repeating, [&] {
        ++ticks;
        timer->stop();
    });
    timer->start(1s);
    // Five intervals pass in one call, so a stop() that took effect late would show as more than
    // one tick.
    clock.advance(5s);
    EXPECT_EQ(ticks, 1);
}

TEST(TimerTest, DestroyedWhileItsTickIsDueNeverTicks) {
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope(clock);
    int laterTicks = 0;
    auto later =
        std::make_unique<Timer>(dispatch::main(), Timer::Mode::OneShot, [&] { ++laterTicks; });
    // Both are due at the same time; the first one's tick runs first and destroys the second.
    Timer first(dispatch::main(), Timer::Mode::OneShot, [&] { later.reset(); });
    // The clock stands still between the two starts, so both are due at exactly 1 s and the order
    // of these calls decides which ticks first.
    first.start(1s);
    later->start(1s);
    clock.advance(1s);
    EXPECT_EQ(later, nullptr);
    EXPECT_EQ(laterTicks, 0);
}

TEST(TimerTest, TicksOnItsSerialQueuesThread) {
    dispatch::testing::FakeClock clock;
    dispatch::SerialQueue queue("test.timer", clock);
    std::atomic<int> ticks{0};
    std::atomic<bool> onQueue{false};
    Timer timer(queue, Timer::Mode::Repeating, [&] {
        // Holds the result of the latest tick only, as each tick overwrites it.
        onQueue = dispatch::currentQueue() == &queue;
        ++ticks;
    });
    timer.start(1s);
    clock.advance(2s);
    // Readable at once because advance() returns only after the ticks have run on the queue's
    // thread.
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(onQueue);
}

TEST(TimerTest, ConcurrentStopRacingADueTickEndsTheTicks) {
    dispatch::SerialQueue queue("test.timer.race");
    for (int round = 0; round < 50; ++round) {
        std::mutex mutex;
        std::condition_variable ticked;
        int ticks = 0;
        std::atomic<bool> stopped{false};
        std::atomic<int> afterStop{0};
        Timer timer(queue, Timer::Mode::Repeating, [&] {
            // Read before taking the mutex, as the first act of the tick. stopped turns true only
            // after stop() has returned, so a count here means a tick was still going at that
            // point.
            afterStop += stopped ? 1 : 0;
            std::lock_guard lock(mutex);
            ++ticks;
            ticked.notify_all();
        });
        timer.start(1us);
        {
            std::unique_lock lock(mutex);
            // Waiting for three ticks makes sure the timer is running at full pace when stop() is
            // called.
            ticked.wait(lock, [&] { return ticks >= 3; });
        }
        timer.stop();
        stopped = true;
        // Flushes whatever was queued before the check, so afterStop is final and no earlier task
        // still uses this round's locals.
        queue.sync([] {});
        EXPECT_EQ(afterStop, 0);
    }
}

}  // namespace
