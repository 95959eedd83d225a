#include "dispatch/Clock.h"

namespace dispatch {

namespace {

class SteadyClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

Clock& steadyClock() {
    static SteadyClock* clock = new SteadyClock;  // never destroyed: queues of the run use it
    return *clock;
}

}  // namespace dispatch
