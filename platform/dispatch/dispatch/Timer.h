#pragma once

#include <memory>

#include "dispatch/Queue.h"

namespace dispatch {

// A one-shot or repeating timer whose ticks run on a queue (the main queue or a serial queue),
// timed by that queue's clock. Safe from any thread. After stop() or the destructor returns the
// timer never ticks again, also when a tick was already due; both wait for a tick running on
// another thread to finish, and both work from inside the timer's own tick. The queue must
// outlive the timer. The tick must not throw.
class Timer {
public:
    enum class Mode { OneShot, Repeating };

    Timer(Queue& queue, Mode mode, Task tick);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // (Re)starts: the first tick is one interval from now; a repeating timer then ticks one
    // interval after each tick.
    void start(Duration interval);
    void stop();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace dispatch
