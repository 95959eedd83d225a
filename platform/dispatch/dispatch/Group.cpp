/*
 * Counts under a mutex and parks queue and task pairs while work is open; the leave() that brings
 * the count to 0 empties the whole list and posts it after unlocking, so a second round starts
 * clear.
 */
#include "dispatch/Group.h"

#include "dispatch/internal/Thread.h"

namespace dispatch {

void Group::enter() {
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void Group::leave() {
    std::unique_lock lock(m_mutex);
    if (m_count == 0) {
        internal::fail("Group::leave() without enter()");
    }
    if (--m_count != 0) {
        return;
    }
    auto waiting = std::exchange(m_waiting, {});
    lock.unlock();
    for (auto& [queue, task] : waiting) {
        queue->async(std::move(task));
    }
}

void Group::notify(Queue& queue, Task task) {
    std::unique_lock lock(m_mutex);
    if (m_count != 0) {
        m_waiting.emplace_back(&queue, std::move(task));
        return;
    }
    lock.unlock();
    queue.async(std::move(task));
}

}  // namespace dispatch
