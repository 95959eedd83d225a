/*
 * Keeps the scheduled tasks in an unsorted list and runs them inside advance(), earliest first,
 * with the clock standing at each task's due time. Tasks due at the same time run in the order
 * they were scheduled.
 */
#include "support/FakeScheduler.h"

#include <algorithm>

namespace uikit::testing {

void FakeScheduler::schedule(std::chrono::milliseconds delay, QObject* context,
                             std::function<void()> task) {
    m_tasks.push_back({m_now + delay, context, std::move(task)});
}

void FakeScheduler::advance(std::chrono::milliseconds by) {
    const auto until = m_now + by;
    for (;;) {
        auto next = std::min_element(m_tasks.begin(), m_tasks.end(),
                                     [](const Task& a, const Task& b) { return a.due < b.due; });
        if (next == m_tasks.end() || next->due > until) {
            break;
        }
        // The task leaves the list before it runs, because it may call schedule(), which can move
        // the list's storage. Anything it adds that is due by `until` still runs in this call.
        Task task = std::move(*next);
        m_tasks.erase(next);
        m_now = task.due;
        if (task.context) {
            task.run();
        }
    }
    m_now = until;
}

}  // namespace uikit::testing
