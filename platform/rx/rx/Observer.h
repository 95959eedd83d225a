#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "rx/Disposable.h"
#include "rx/Event.h"

namespace rx {

template <class T>
class Observable;

namespace detail {

// One subscription: keeps the grammar (values, then at most one end, nothing after it and nothing
// after dispose), never lets two observer calls overlap (an event that comes while a call runs is
// queued and delivered by the running caller, in order), and frees the handlers and the upstream
// once ended or disposed.
template <class T>
class Sink final : public Disposer {
public:
    struct Handlers {
        std::function<void(const T&)> next;
        std::function<void(Error)> error;
        std::function<void()> completed;
    };

    explicit Sink(Handlers handlers) : m_handlers(std::move(handlers)) {}

    void push(Event<T> event) {
        std::unique_lock lock(m_mutex);
        if (m_ended || m_disposed) {
            return;
        }
        m_ended = isEnd(event);
        if (m_busy) {
            m_pending.push_back(std::move(event));
            return;
        }
        m_busy = true;
        lock.unlock();
        call(event);
        lock.lock();
        while (!m_pending.empty() && !m_disposed) {
            Event<T> next = std::move(m_pending.front());
            m_pending.pop_front();
            lock.unlock();
            call(next);
            lock.lock();
        }
        m_busy = false;
        if (m_ended || m_disposed) {
            release(lock);
        }
    }

    void setUpstream(Disposable upstream) {
        std::unique_lock lock(m_mutex);
        if (m_released || m_disposed) {
            lock.unlock();
            upstream.dispose();
            return;
        }
        m_upstream = std::move(upstream);
    }

    void dispose() override {
        std::unique_lock lock(m_mutex);
        if (m_disposed) {
            return;
        }
        m_disposed = true;
        if (!m_busy) {
            release(lock);
            return;
        }
        // The running call's caller frees the handlers once the call has returned.
        Disposable upstream = std::exchange(m_upstream, {});
        lock.unlock();
        upstream.dispose();
    }

private:
    // Handlers must not throw: an escaping exception ends the process.
    void call(const Event<T>& event) noexcept {
        switch (event.index()) {
            case 0:
                if (m_handlers.next) {
                    m_handlers.next(std::get<0>(event));
                }
                break;
            case 1:
                if (m_handlers.error) {
                    m_handlers.error(std::get<1>(event));
                }
                break;
            default:
                if (m_handlers.completed) {
                    m_handlers.completed();
                }
        }
    }

    void release(std::unique_lock<std::mutex>& lock) {
        m_released = true;
        Handlers handlers = std::exchange(m_handlers, {});
        Disposable upstream = std::exchange(m_upstream, {});
        auto pending = std::exchange(m_pending, {});
        lock.unlock();
        upstream.dispose();
    }

    std::mutex m_mutex;
    Handlers m_handlers;
    std::deque<Event<T>> m_pending;
    Disposable m_upstream;
    bool m_busy = false;
    bool m_ended = false;
    bool m_disposed = false;
    bool m_released = false;
};

}  // namespace detail

// What a stream's body emits into: values, then at most one error or completion. Safe from any
// thread; calls after the end or after the subscription was disposed are ignored. Copies share
// the subscription; holding one keeps it alive.
template <class T>
class Observer {
public:
    void onNext(const T& value) const {
        m_sink->push(detail::Event<T>(std::in_place_index<0>, value));
    }
    void onError(Error error) const {
        m_sink->push(detail::Event<T>(std::in_place_index<1>, std::move(error)));
    }
    void onCompleted() const { m_sink->push(detail::Event<T>(detail::Completed{})); }

private:
    friend class Observable<T>;
    explicit Observer(std::shared_ptr<detail::Sink<T>> sink) : m_sink(std::move(sink)) {}

    std::shared_ptr<detail::Sink<T>> m_sink;
};

namespace detail {

template <class T>
void deliver(const Observer<T>& observer, const Event<T>& event) {
    switch (event.index()) {
        case 0:
            observer.onNext(std::get<0>(event));
            break;
        case 1:
            observer.onError(std::get<1>(event));
            break;
        default:
            observer.onCompleted();
    }
}

}  // namespace detail

}  // namespace rx
