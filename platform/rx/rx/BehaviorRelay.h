#pragma once

#include <memory>
#include <mutex>

#include "rx/Observable.h"
#include "rx/detail/Broadcast.h"

namespace rx {

// A current value: a new subscriber gets it at once, then every later one; never ends. Safe from
// any thread: accept() and a subscription's first value are delivered under the relay's own
// (re-entrant) emission lock, so a subscriber never sees an older value after a newer one.
template <class T>
class BehaviorRelay {
public:
    explicit BehaviorRelay(T value) : m_state(std::make_shared<State>(std::move(value))) {}
    BehaviorRelay(const BehaviorRelay&) = delete;
    BehaviorRelay& operator=(const BehaviorRelay&) = delete;

    T value() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->value;
    }

    void accept(T value) {
        std::lock_guard emitting(m_state->emitting);
        {
            std::lock_guard lock(m_state->mutex);
            m_state->value = value;
        }
        m_state->observers->publish(detail::Event<T>(std::in_place_index<0>, std::move(value)));
    }

    Observable<T> asObservable() const {
        return Observable<T>::create([state = m_state](Observer<T> observer) -> Disposable {
            std::lock_guard emitting(state->emitting);
            auto joined = state->observers->join(observer);
            T current = [&] {
                std::lock_guard lock(state->mutex);
                return state->value;
            }();
            observer.onNext(current);
            return joined;
        });
    }

private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        std::recursive_mutex emitting;
        std::mutex mutex;
        T value;
        std::shared_ptr<detail::Broadcast<T>> observers = std::make_shared<detail::Broadcast<T>>();
    };

    std::shared_ptr<State> m_state;
};

}  // namespace rx
