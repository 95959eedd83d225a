#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace async {

// A fixed number of worker threads taking jobs first in, first out. Thread-safe. A job must not
// throw (tasks wrap theirs). The destructor runs every job already queued, then joins the
// workers; scheduling after that is a logic error and throws std::logic_error.
class threadpool_scheduler {
public:
    explicit threadpool_scheduler(std::size_t threads);
    ~threadpool_scheduler();
    threadpool_scheduler(const threadpool_scheduler&) = delete;
    threadpool_scheduler& operator=(const threadpool_scheduler&) = delete;

    void schedule(std::function<void()> job);

    // Runs one queued job on the calling thread; false when none was queued. Lets a worker that
    // waits for a task keep the pool moving instead of holding one of its threads idle.
    bool run_one_pending();
    // True on one of this pool's worker threads.
    bool is_worker_thread() const noexcept;

    std::size_t thread_count() const noexcept { return m_threads.size(); }

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The pool whose worker runs the calling thread, or none.
threadpool_scheduler* current_threadpool() noexcept;

// The process-wide pool, one thread per processor (at least 1), made on first use.
threadpool_scheduler& default_threadpool_scheduler();

}  // namespace async
