/*
 * Builds a timer from delayed posts on its queue, each carrying the generation it was made for.
 * start() and stop() raise the generation, so posts already queued need no removal: if start()
 * makes it 1 and stop() makes it 2, the tick queued with 1 returns without effect.
 */
#include "dispatch/Timer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace dispatch {

// Shared with the queued ticks, which hold it weakly: a tick of an older start or of a stopped
// timer finds its generation outdated and does nothing.
struct Timer::State {
    State(Queue& queue, Mode mode, Task tick)
        : queue(queue), mode(mode), tick(std::make_shared<const Task>(std::move(tick))) {}

    Queue& queue;
    const Mode mode;
    const std::shared_ptr<const Task> tick;
    std::mutex mutex;
    std::condition_variable idle;
    std::uint64_t generation = 0;
    bool active = false;
    Duration interval{};
    std::thread::id ticking;

    static void schedule(const std::shared_ptr<State>& state, std::uint64_t generation) {
        state->queue.asyncAfter(state->interval, [weak = std::weak_ptr(state), generation] {
            // The strong pointer lasts for the whole call, so the state survives a tick that
            // destroys its own timer.
            if (auto self = weak.lock()) {
                self->fire(self, generation);
            }
        });
    }

    void fire(const std::shared_ptr<State>& self, std::uint64_t due) {
        {
            std::lock_guard lock(mutex);
            if (!active || due != generation) {
                return;
            }
            if (mode == Mode::OneShot) {
                active = false;
            } else {
                // Posted before the tick runs, so a slow tick does not add its own duration to the
                // interval.
                schedule(self, generation);
            }
            // Set under the same lock as the generation check: a stop() on another thread either
            // outdates this tick before the check or sees it running and waits.
            ticking = std::this_thread::get_id();
        }
        (*tick)();
        std::lock_guard lock(mutex);
        ticking = {};
        idle.notify_all();
    }

    void stop() {
        std::unique_lock lock(mutex);
        ++generation;
        active = false;
        idle.wait(lock, [&] {
            return ticking == std::thread::id() || ticking == std::this_thread::get_id();
        });
    }
};

Timer::Timer(Queue& queue, Mode mode, Task tick)
    : m_state(std::make_shared<State>(queue, mode, std::move(tick))) {}

Timer::~Timer() {
    stop();
}

void Timer::start(Duration interval) {
    std::lock_guard lock(m_state->mutex);
    ++m_state->generation;
    m_state->active = true;
    m_state->interval = interval;
    State::schedule(m_state, m_state->generation);
}

void Timer::stop() {
    m_state->stop();
}

}  // namespace dispatch
