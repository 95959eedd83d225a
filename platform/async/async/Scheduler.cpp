/*
 * Producers push jobs into one mutex-guarded deque; workers sleep on a condition variable and take
 * from its front, as does any thread calling run_one_pending. The lock is dropped before a job
 * runs, so jobs overlap and may schedule more. A thread-local pointer, set as each worker starts,
 * tells which pool a thread belongs to.
 */
#include "async/Scheduler.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace async {

namespace {
thread_local threadpool_scheduler* tCurrentPool = nullptr;
}

threadpool_scheduler::threadpool_scheduler(std::size_t threads) {
    // A request for 0 threads still gets 1 worker, else queued jobs could wait forever.
    const std::size_t count = std::max<std::size_t>(threads, 1);
    m_threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_threads.emplace_back([this] { work(); });
    }
}

threadpool_scheduler::~threadpool_scheduler() {
    {
        // Set under the mutex, so a worker between testing the flag and falling asleep cannot miss
        // the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        thread.join();
    }
}

void threadpool_scheduler::schedule(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        // Jobs still draining during destruction are refused here too.
        if (m_stopping) {
            throw std::logic_error("task scheduled on a stopped thread pool");
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool threadpool_scheduler::run_one_pending() {
    std::function<void()> job;
    {
        std::lock_guard lock(m_mutex);
        if (m_jobs.empty()) {
            return false;
        }
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    job();
    return true;
}

bool threadpool_scheduler::is_worker_thread() const noexcept {
    return tCurrentPool == this;
}

void threadpool_scheduler::work() {
    tCurrentPool = this;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return;  // stopping and drained
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

threadpool_scheduler* current_threadpool() noexcept {
    return tCurrentPool;
}

threadpool_scheduler& default_threadpool_scheduler() {
    // hardware_concurrency() may return 0 when the count is unknown.
    static threadpool_scheduler pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

}  // namespace async
