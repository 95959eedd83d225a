#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "dispatch/Clock.h"

namespace dispatch::testing {

// A clock that moves only in advance(). Queues made with it (or the main queue while
// MainClockScope holds it) never wait for due times themselves. Queues on it are made and
// destroyed outside advance(); it outlives them.
class FakeClock final : public Clock {
public:
    FakeClock() = default;

    TimePoint now() const override;
    bool movesByItself() const override { return false; }
    void attach(ClockClient& client) override;
    void detach(ClockClient& client) override;

    // Moves the clock on by `by`, running every task and tick due by then in due order, each on its
    // own queue's thread, and returns when they have run. Main-queue tasks run inside the call
    // when it is made on the GUI thread; from another thread the GUI thread's loop must run.
    void advance(Duration by);

private:
    // Starts far from the epoch so that times before "now" stay representable.
    std::atomic<Duration::rep> m_now{std::chrono::hours(24 * 365).count()};
    std::mutex m_mutex;
    std::vector<ClockClient*> m_clients;
};

}  // namespace dispatch::testing
