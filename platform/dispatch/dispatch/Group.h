#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "dispatch/Queue.h"

namespace dispatch {

// Counts work in flight; notify() runs a task on a queue once the count is back to 0. Safe from
// any thread. A leave() without its enter() ends the process (a programming error).
class Group {
public:
    Group() = default;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    void enter();
    void leave();
    // Posts the task to the queue when the count next reaches 0, or at once (never inside the
    // call) when it is 0 already. The queue must outlive the post.
    void notify(Queue& queue, Task task);

private:
    std::mutex m_mutex;
    std::size_t m_count = 0;
    std::vector<std::pair<Queue*, Task>> m_waiting;
};

}  // namespace dispatch
