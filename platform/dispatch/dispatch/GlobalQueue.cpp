/*
 * Runs queued tasks on detached threads that are started on demand and end after a idle spell.
 * async() and the workers share the task list and both counters under m_mutex, which is released
 * while a task runs.
 */
#include "dispatch/GlobalQueue.h"

#include <chrono>
#include <thread>

#include "dispatch/internal/Thread.h"

namespace dispatch {

namespace {

constexpr auto kIdleEnd = std::chrono::seconds(30);

}  // namespace

void GlobalQueue::async(Task task) {
    std::unique_lock lock(m_mutex);
    m_tasks.push_back(std::move(task));
    // Every queued task needs a worker of its own that is free now, or one that starts.
    if (m_idle >= m_tasks.size() || m_workers >= kMaxWorkers) {
        m_wake.notify_one();
        return;
    }
    // Counted before unlocking, so that concurrent calls cannot exceed kMaxWorkers.
    ++m_workers;
    lock.unlock();
    std::thread([this] { work(); }).detach();
}

void GlobalQueue::work() {
    internal::becomeWorker(m_label, nullptr);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_tasks.empty()) {
            ++m_idle;
            const bool woken = m_wake.wait_for(lock, kIdleEnd, [&] { return !m_tasks.empty(); });
            --m_idle;
            if (!woken) {
                --m_workers;
                return;
            }
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        internal::runTask(m_label, task);
        // Destroys the captures while unlocked, since their destructors may call async(), which
        // takes m_mutex.
        task = nullptr;
        lock.lock();
    }
}

GlobalQueue& globalQueue(QoS qos) {
    // Never destroyed: detached workers use them until the process ends.
    static GlobalQueue* const queues[] = {new GlobalQueue("global-default"),
                                          new GlobalQueue("global-background"),
                                          new GlobalQueue("global-user-initiated")};
    switch (qos) {
        case QoS::Background:
            return *queues[1];
        case QoS::UserInitiated:
            return *queues[2];
        case QoS::Default:
            break;
    }
    return *queues[0];
}

}  // namespace dispatch
