#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "dispatch/Queue.h"

namespace dispatch::internal {

// The ready and delayed tasks of one queue, behind the queue's own lock: every hand-over between
// threads goes through it, never through Qt. Ready tasks run first in, first out; a delayed task
// becomes ready once the queue's clock reaches its due time, equal times in posting order.
class Worklist final : public ClockClient {
public:
    // `wake` is called outside the lock when a consumer that is not waiting in waitNext() has to
    // look again (the main queue's Qt wake-up); it may be empty.
    Worklist(Queue& queue, std::function<void()> wake);
    ~Worklist() override;

    void post(Task task);
    void postAfter(Duration delay, Task task);

    // Consumer side, on the queue's thread. The first ready task (due ones included), or none.
    std::optional<Task> takeNext();
    // Every ready task (due ones included); tasks posted meanwhile wait for the next call.
    std::deque<Task> takeReady();
    // Blocks for the next task; none once stop() was called and nothing is ready or due.
    std::optional<Task> waitNext();
    // Ends waitNext(): what is due still runs, delayed tasks are dropped.
    void stop();
    // Drops every task (outside the lock, so their captures may post again).
    void clear();

    std::optional<TimePoint> nextDue() const override;
    void runDue() override;

private:
    using Lock = std::unique_lock<std::mutex>;
    void moveDueLocked();
    bool onQueueThread() const;
    // Returns whether the wake callback has to be called.
    bool signalLocked();

    Queue& m_queue;
    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Task> m_tasks;
    std::multimap<TimePoint, Task> m_delayed;
    bool m_waiting = false;
    bool m_woken = false;
    bool m_stopping = false;
};

}  // namespace dispatch::internal
