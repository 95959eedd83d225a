/*
 * Holds tasks for two kinds of consumer: a worker that sleeps in waitNext() and is signalled
 * through m_ready, and an event loop that is called through m_wake and takes tasks in batches.
 * Delayed tasks sit in a map sorted by due time and join the ready ones when a consumer looks or
 * runDue() is called.
 */
#include "dispatch/internal/Worklist.h"

#include <algorithm>
#include <utility>

#include "dispatch/internal/Thread.h"

namespace dispatch::internal {

Worklist::Worklist(Queue& queue, std::function<void()> wake)
    : m_queue(queue), m_wake(std::move(wake)) {
    m_queue.clock().attach(*this);
}

Worklist::~Worklist() {
    m_queue.clock().detach(*this);
}

bool Worklist::signalLocked() {
    if (m_waiting) {
        m_ready.notify_one();
    }
    // One wake-up covers a burst: of three posts before a takeReady(), only the first returns
    // true, because the batch will contain all three.
    if (!m_wake || m_woken) {
        return false;
    }
    m_woken = true;
    return true;
}

void Worklist::post(Task task) {
    Lock lock(m_mutex);
    m_tasks.push_back(std::move(task));
    const bool wake = signalLocked();
    lock.unlock();
    if (wake) {
        m_wake();
    }
}

void Worklist::postAfter(Duration delay, Task task) {
    const TimePoint due = m_queue.clock().now() + std::max(delay, Duration::zero());
    Lock lock(m_mutex);
    // The multimap places an equal time after the existing ones, which keeps posting order. Such a
    // task is not the new first entry, so it wakes nobody.
    const auto placed = m_delayed.emplace(due, std::move(task));
    // Only a new earliest due time changes how long the consumer has to wait.
    const bool wake = placed == m_delayed.begin() && signalLocked();
    lock.unlock();
    if (wake) {
        m_wake();
    }
}

void Worklist::moveDueLocked() {
    if (m_delayed.empty()) {
        return;
    }
    const TimePoint now = m_queue.clock().now();
    auto it = m_delayed.begin();
    for (; it != m_delayed.end() && it->first <= now; ++it) {
        m_tasks.push_back(std::move(it->second));
    }
    m_delayed.erase(m_delayed.begin(), it);
}

std::optional<Task> Worklist::takeNext() {
    Lock lock(m_mutex);
    moveDueLocked();
    if (m_tasks.empty()) {
        return std::nullopt;
    }
    Task task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return task;
}

std::deque<Task> Worklist::takeReady() {
    Lock lock(m_mutex);
    // Cleared under the lock that also empties the list, so a post that misses this batch asks for
    // a new wake-up.
    m_woken = false;
    moveDueLocked();
    return std::exchange(m_tasks, {});
}

std::optional<Task> Worklist::waitNext() {
    Lock lock(m_mutex);
    for (;;) {
        moveDueLocked();
        if (!m_tasks.empty()) {
            Task task = std::move(m_tasks.front());
            m_tasks.pop_front();
            return task;
        }
        if (m_stopping) {
            // Moved to a local and destroyed after the unlock, since a capture's destructor may
            // post to this list and would deadlock on the mutex.
            auto dropped = std::exchange(m_delayed, {});
            lock.unlock();
            return std::nullopt;
        }
        m_waiting = true;
        // A clock that does not move by itself gives no usable deadline, so the worker then sleeps
        // until it is signalled.
        if (!m_delayed.empty() && m_queue.clock().movesByItself()) {
            m_ready.wait_until(lock, m_delayed.begin()->first);
        } else {
            m_ready.wait(lock);
        }
        m_waiting = false;
    }
}

void Worklist::stop() {
    Lock lock(m_mutex);
    m_stopping = true;
    m_ready.notify_one();
}

void Worklist::clear() {
    Lock lock(m_mutex);
    auto tasks = std::exchange(m_tasks, {});
    auto delayed = std::exchange(m_delayed, {});
    lock.unlock();
}

std::optional<TimePoint> Worklist::nextDue() const {
    Lock lock(m_mutex);
    if (m_delayed.empty()) {
        return std::nullopt;
    }
    return m_delayed.begin()->first;
}

bool Worklist::onQueueThread() const {
    return &m_queue == currentQueue();
}

void Worklist::runDue() {
    struct Marker {
        std::mutex mutex;
        std::condition_variable done;
        bool ran = false;
    };
    // Shared with the queued task, which may still be using the marker when the waiting caller
    // returns.
    auto marker = std::make_shared<Marker>();
    Lock lock(m_mutex);
    moveDueLocked();
    // Marks the end of what this call waits for. With A ready and B due the order becomes A, B,
    // marker; a C posted afterwards stands behind it and is not waited for.
    m_tasks.push_back([marker] {
        std::lock_guard guard(marker->mutex);
        marker->ran = true;
        marker->done.notify_all();
    });
    const bool wake = signalLocked();
    lock.unlock();
    if (wake) {
        m_wake();
    }
    if (onQueueThread()) {
        // On the queue's own thread nobody else runs them: run them here, up to the marker.
        while (auto task = takeNext()) {
            runTask(m_queue.label(), *task);
            std::lock_guard guard(marker->mutex);
            if (marker->ran) {
                return;
            }
        }
        return;
    }
    Lock wait(marker->mutex);
    marker->done.wait(wait, [&] { return marker->ran; });
}

}  // namespace dispatch::internal
