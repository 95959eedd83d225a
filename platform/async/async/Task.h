#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "async/Scheduler.h"

// Tasks on a thread pool: a task is the future result of a function (a value or an exception),
// continued by functions that run on the pool once it is ready.
//
// A continuation that takes the finished task itself runs whatever the outcome, also after a
// failure; one that takes the value (or nothing, for task<void>) runs only after success, and a
// failure passes on to its own task unchanged. A function that returns a task gives a task that
// is ready when the returned one is (no task<task<T>>).
//
// Thread safety: a task may be waited for, continued and read from any thread. get() hands the
// value over once.
namespace async {

template <typename T>
class task;

namespace detail {

template <typename T>
class task_state {
public:
    explicit task_state(threadpool_scheduler& scheduler) : m_scheduler(scheduler) {}

    threadpool_scheduler& scheduler() const noexcept { return m_scheduler; }

    template <typename... V>
    void set_value(V&&... value) {
        std::unique_lock lock(m_mutex);
        if constexpr (!std::is_void_v<T>) {
            m_value.emplace(std::forward<V>(value)...);
        }
        finish(lock);
    }
    void set_exception(std::exception_ptr error) {
        std::unique_lock lock(m_mutex);
        m_error = std::move(error);
        finish(lock);
    }

    bool ready() const {
        std::lock_guard lock(m_mutex);
        return m_ready;
    }
    bool failed() const {
        std::lock_guard lock(m_mutex);
        return m_ready && m_error;
    }

    // Waits; on a worker thread of a pool, runs that pool's queued jobs meanwhile so that a
    // fixed pool cannot starve on its own waits.
    void wait() const {
        threadpool_scheduler* pool = current_threadpool();
        std::unique_lock lock(m_mutex);
        while (!m_ready) {
            if (pool == nullptr) {
                m_done.wait(lock, [this] { return m_ready; });
                break;
            }
            lock.unlock();
            const bool ran = pool->run_one_pending();
            lock.lock();
            if (!ran && !m_ready) {
                m_done.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_ready; });
            }
        }
    }

    // Rethrows the failure, or moves the value out. Call on a ready state.
    T take() {
        std::lock_guard lock(m_mutex);
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if constexpr (!std::is_void_v<T>) {
            if (!m_value) {
                throw std::logic_error("task value already taken");
            }
            T value = std::move(*m_value);
            m_value.reset();
            return value;
        }
    }
    std::exception_ptr error() const {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    // Runs `job` once the state is ready: on `where`, or inline on the finishing thread when
    // `where` is null (for cheap forwarding only).
    void on_ready(threadpool_scheduler* where, std::function<void()> job) {
        std::unique_lock lock(m_mutex);
        if (!m_ready) {
            m_continuations.push_back({where, std::move(job)});
            return;
        }
        lock.unlock();
        dispatch({where, std::move(job)});
    }

private:
    struct Continuation {
        threadpool_scheduler* where;
        std::function<void()> job;
    };

    void finish(std::unique_lock<std::mutex>& lock) {
        if (m_ready) {
            throw std::logic_error("task finished twice");
        }
        m_ready = true;
        std::vector<Continuation> continuations = std::move(m_continuations);
        m_continuations.clear();
        lock.unlock();
        m_done.notify_all();
        for (auto& continuation : continuations) {
            dispatch(std::move(continuation));
        }
    }
    static void dispatch(Continuation continuation) {
        if (continuation.where == nullptr) {
            continuation.job();
        } else {
            continuation.where->schedule(std::move(continuation.job));
        }
    }

    threadpool_scheduler& m_scheduler;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    bool m_ready = false;
    std::exception_ptr m_error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> m_value{};
    std::vector<Continuation> m_continuations;
};

template <typename T>
using state_ptr = std::shared_ptr<task_state<T>>;

struct access {
    template <typename T>
    static const state_ptr<T>& state(const task<T>& t) {
        return t.m_state;
    }
    template <typename T>
    static task<T> make(state_ptr<T> state) {
        return task<T>(std::move(state));
    }
};

template <typename R>
struct unwrap {
    using type = R;
    static constexpr bool is_task = false;
};
template <typename U>
struct unwrap<task<U>> {
    using type = U;
    static constexpr bool is_task = true;
};

template <typename T>
void forward(task_state<T>& from, task_state<T>& to) {
    if (auto error = from.error()) {
        to.set_exception(std::move(error));
        return;
    }
    try {
        if constexpr (std::is_void_v<T>) {
            from.take();
            to.set_value();
        } else {
            to.set_value(from.take());
        }
    } catch (...) {
        to.set_exception(std::current_exception());
    }
}

// Runs `fn` and stores its outcome (or, for a returned task, that task's outcome) in `out`.
template <typename R, typename Fn>
void fulfil(const state_ptr<typename unwrap<R>::type>& out, Fn&& fn) {
    try {
        if constexpr (unwrap<R>::is_task) {
            R inner = std::forward<Fn>(fn)();
            auto innerState = access::state(inner);
            if (!innerState) {
                throw std::invalid_argument("continuation returned an empty task");
            }
            innerState->on_ready(nullptr, [innerState, out] { forward(*innerState, *out); });
        } else if constexpr (std::is_void_v<R>) {
            std::forward<Fn>(fn)();
            out->set_value();
        } else {
            out->set_value(std::forward<Fn>(fn)());
        }
    } catch (...) {
        out->set_exception(std::current_exception());
    }
}

}  // namespace detail

template <typename T>
class task {
public:
    using result_type = T;

    task() = default;

    bool valid() const noexcept { return static_cast<bool>(m_state); }
    bool ready() const { return state().ready(); }
    void wait() const { state().wait(); }
    // Waits, then returns the value or rethrows the failure. The value is handed over once.
    T get() {
        state().wait();
        return state().take();
    }

    template <typename F>
    auto then(F&& continuation) const {
        return then(state().scheduler(), std::forward<F>(continuation));
    }

    template <typename F>
    auto then(threadpool_scheduler& scheduler, F&& continuation) const {
        constexpr bool takesTask = std::is_invocable_v<std::decay_t<F>&, task<T>>;
        using R = decltype(invokeContinuation<takesTask>(std::declval<std::decay_t<F>&>(),
                                                         std::declval<const task<T>&>()));
        using U = typename detail::unwrap<R>::type;
        auto out = std::make_shared<detail::task_state<U>>(scheduler);
        auto parent = m_state;
        state().on_ready(&scheduler, [parent, out, fn = std::forward<F>(continuation)]() mutable {
            const task<T> finished(parent);
            if constexpr (!takesTask) {
                if (auto error = parent->error()) {
                    out->set_exception(std::move(error));
                    return;
                }
            }
            detail::fulfil<R>(out,
                              [&]() -> R { return invokeContinuation<takesTask>(fn, finished); });
        });
        return detail::access::make<U>(std::move(out));
    }

private:
    friend struct detail::access;
    explicit task(detail::state_ptr<T> state) : m_state(std::move(state)) {}

    detail::task_state<T>& state() const {
        if (!m_state) {
            throw std::logic_error("empty task");
        }
        return *m_state;
    }

    template <bool TakesTask, typename F>
    static decltype(auto) invokeContinuation(F& fn, const task<T>& finished) {
        if constexpr (TakesTask) {
            return fn(finished);
        } else if constexpr (std::is_void_v<T>) {
            return fn();
        } else {
            return fn(finished.m_state->take());
        }
    }

    detail::state_ptr<T> m_state;
};

// Runs `fn` on the scheduler (the default pool unless given).
template <typename F>
auto spawn(threadpool_scheduler& scheduler, F&& fn) {
    using R = std::invoke_result_t<std::decay_t<F>&>;
    using U = typename detail::unwrap<R>::type;
    auto out = std::make_shared<detail::task_state<U>>(scheduler);
    scheduler.schedule([out, fn = std::forward<F>(fn)]() mutable {
        detail::fulfil<R>(out, [&] { return fn(); });
    });
    return detail::access::make<U>(std::move(out));
}

template <typename F>
auto spawn(F&& fn) {
    return spawn(default_threadpool_scheduler(), std::forward<F>(fn));
}

// A task that is ready at once; its continuations run on the default pool.
template <typename V>
task<std::decay_t<V>> make_task(V&& value) {
    auto out =
        std::make_shared<detail::task_state<std::decay_t<V>>>(default_threadpool_scheduler());
    out->set_value(std::forward<V>(value));
    return detail::access::make<std::decay_t<V>>(std::move(out));
}

inline task<void> make_task() {
    auto out = std::make_shared<detail::task_state<void>>(default_threadpool_scheduler());
    out->set_value();
    return detail::access::make<void>(std::move(out));
}

// Ready when every given task is, failed or not; yields the tasks in their order. An empty list
// gives a ready task. Throws std::logic_error for an empty task in the list.
template <typename T>
task<std::vector<task<T>>> when_all(std::vector<task<T>> tasks) {
    auto out =
        std::make_shared<detail::task_state<std::vector<task<T>>>>(default_threadpool_scheduler());
    if (tasks.empty()) {
        out->set_value(std::move(tasks));
        return detail::access::make<std::vector<task<T>>>(std::move(out));
    }
    for (const auto& t : tasks) {
        if (!t.valid()) {
            throw std::logic_error("empty task");
        }
    }
    auto pending = std::make_shared<std::atomic<std::size_t>>(tasks.size());
    auto held = std::make_shared<std::vector<task<T>>>(std::move(tasks));
    for (const auto& t : *held) {
        detail::access::state(t)->on_ready(nullptr, [pending, held, out] {
            if (pending->fetch_sub(1) == 1) {
                out->set_value(std::move(*held));
            }
        });
    }
    return detail::access::make<std::vector<task<T>>>(std::move(out));
}

}  // namespace async
