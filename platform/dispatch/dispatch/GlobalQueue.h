#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "dispatch/Clock.h"

namespace dispatch {

enum class QoS { Default, Background, UserInitiated };

// A concurrent queue: tasks start in submission order, each on the first free worker. When every
// worker is busy a new one starts (at most 64), and a worker idle for 30 s ends, so a task that
// blocks never holds back the ones queued after it. Safe from any thread. A task must not throw
// (an escaping exception ends the process with a message naming the queue).
class GlobalQueue {
public:
    static constexpr std::size_t kMaxWorkers = 64;

    GlobalQueue(const GlobalQueue&) = delete;
    GlobalQueue& operator=(const GlobalQueue&) = delete;

    void async(Task task);
    const std::string& label() const { return m_label; }

private:
    friend GlobalQueue& globalQueue(QoS qos);
    explicit GlobalQueue(std::string label) : m_label(std::move(label)) {}
    ~GlobalQueue() = default;
    void work();

    const std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::size_t m_workers = 0;
    std::size_t m_idle = 0;
};

// The queues "global-default", "global-background" and "global-user-initiated"; they live for the
// whole run.
GlobalQueue& globalQueue(QoS qos);

}  // namespace dispatch
