#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "rx/Observable.h"
#include "rx/detail/Broadcast.h"

namespace rx {

// A hot stream without replay: a subscriber gets the events emitted after it subscribed; one
// that subscribes after the end gets the end at once. Subscribe from any thread; the events of
// one subject come from one thread at a time (emitting from two at once stops debug builds).
// Observables taken from it stay valid after the subject is gone.
template <class T>
class PublishSubject {
public:
    PublishSubject() = default;
    PublishSubject(const PublishSubject&) = delete;
    PublishSubject& operator=(const PublishSubject&) = delete;

    void onNext(const T& value) { send(detail::Event<T>(std::in_place_index<0>, value)); }
    void onError(Error error) { send(detail::Event<T>(std::in_place_index<1>, std::move(error))); }
    void onCompleted() { send(detail::Event<T>(detail::Completed{})); }

    Observable<T> asObservable() const {
        return Observable<T>::create(
            [observers = m_observers](Observer<T> observer) { return observers->join(observer); });
    }

private:
    void send(const detail::Event<T>& event) {
#ifndef NDEBUG
        const auto self = std::this_thread::get_id();
        auto current = std::thread::id();
        if (!m_emitter.compare_exchange_strong(current, self) && current != self) {
            detail::fail("PublishSubject: events emitted from two threads at once");
        }
        ++m_depth;
        m_observers->publish(event);
        if (--m_depth == 0) {
            m_emitter.store(std::thread::id());
        }
#else
        m_observers->publish(event);
#endif
    }

    std::shared_ptr<detail::Broadcast<T>> m_observers = std::make_shared<detail::Broadcast<T>>();
    std::atomic<std::thread::id> m_emitter;
    int m_depth = 0;  // nested emits of the emitting thread
};

}  // namespace rx
